// What the main window asks of the hand-over from later instances while it runs: paths handed
// over during a run wait for it, and a window that would end leaves none of them behind unseen.
#pragma once

class IHandOverQueue {
public:
    virtual ~IHandOverQueue() = default;
    // While busy (a run is under way, its results shown) handed-over paths wait; ending it
    // delivers them.
    virtual void setBusy(bool busy) = 0;
    // Paths were handed over and have not been delivered yet.
    virtual bool hasWaiting() const = 0;
};
