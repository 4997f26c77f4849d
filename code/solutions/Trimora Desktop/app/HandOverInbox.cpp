/*
 * Queues the records of later instances and feeds them to the receiver from the event loop. A new
 * record, a new receiver and a change of the busy state all lead to scheduleDelivery(), so
 * whichever removes the last obstacle starts the delivery.
 */
#include "app/HandOverInbox.h"

HandOverInbox::HandOverInbox(Post post, std::function<void()> raise) : post_(std::move(post)), raise_(std::move(raise)) {}

void HandOverInbox::bringToFront() {
    if (raise_)
        raise_();
}

bool HandOverInbox::copyData(std::uint32_t kind, std::string_view bytes) {
    if (kind != AddFilesKindPath && kind != AddFilesKindListFile)
        return false;
    std::optional<std::u16string> path = AddFilesCopyData::decode(bytes);
    if (!path)
        return false;
    pending_.push_back({static_cast<AddFilesKind>(kind), std::move(*path)});
    scheduleDelivery();
    return true;
}

void HandOverInbox::setReceiver(IAddFilesReceiver* receiver) {
    receiver_ = receiver;
    scheduleDelivery();
}

void HandOverInbox::setBusy(bool busy) {
    busy_ = busy;
    scheduleDelivery();
}

void HandOverInbox::scheduleDelivery() {
    // One posted call empties the whole queue: three records that arrive before it runs need a
    // single post.
    if (scheduled_ || !receiver_ || busy_ || pending_.empty())
        return;
    scheduled_ = true;
    post_([this] {
        scheduled_ = false;
        deliver();
    });
}

void HandOverInbox::deliver() {
    // A receiver that opens a modal window lets more records arrive; the outer loop takes them.
    if (delivering_)
        return;
    delivering_ = true;
    while (receiver_ && !busy_ && !pending_.empty()) {
        // Taken off the queue before the receiver is called, so hasWaiting() no longer counts a
        // record being added.
        const Record record = pending_.front();
        pending_.pop_front();
        if (record.kind == AddFilesKindPath)
            receiver_->addPath(record.path);
        else
            receiver_->addListFile(record.path);
    }
    delivering_ = false;
}
