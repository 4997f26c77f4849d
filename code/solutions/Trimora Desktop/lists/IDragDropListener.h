// Told while files are dragged over a window.
#pragma once

class IDragDropListener {
public:
    virtual ~IDragDropListener() = default;
    // A drag came in; accepted when the window would take its files.
    virtual void dragEntered(bool accepted) = 0;
    // The drag left or was dropped.
    virtual void dragEnded() = 0;
};
