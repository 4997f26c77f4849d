// The running instance's side of the hand-over: answers the probe, brings the program to the
// front and queues the paths that later instances hand over. The queue is delivered, in the order
// it came, to the main window once it is there and not busy: paths handed over while the profile
// chooser is open, or while a run is under way, wait instead of being lost. Delivery is posted to
// the event loop, never made inside the request, so the receiver may open modal windows.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "app/AddFilesCopyData.h"
#include "mainwindow/IAddFilesReceiver.h"
#include "mainwindow/IHandOverQueue.h"
#include "services/IInstanceChannel.h"

class HandOverInbox : public IInstanceRequests, public IHandOverQueue {
public:
    struct Record {
        AddFilesKind kind;
        std::u16string path;
    };
    using Post = std::function<void(std::function<void()>)>;

    // post queues a call on the user-interface thread's event loop; raise brings the program's
    // front window forward.
    HandOverInbox(Post post, std::function<void()> raise);

    bool areYouMe() override { return true; }
    void bringToFront() override;
    bool copyData(std::uint32_t kind, std::string_view bytes) override;

    // The receiver from now on (null: none, records wait).
    void setReceiver(IAddFilesReceiver* receiver);
    // While busy (a run is under way) records wait; ending it delivers them.
    void setBusy(bool busy) override;
    bool hasWaiting() const override { return !pending_.empty(); }
    const std::deque<Record>& pending() const { return pending_; }

private:
    void scheduleDelivery();
    void deliver();

    Post post_;
    std::function<void()> raise_;
    IAddFilesReceiver* receiver_ = nullptr;
    bool busy_ = false;
    bool delivering_ = false;
    bool scheduled_ = false;
    std::deque<Record> pending_;
};
