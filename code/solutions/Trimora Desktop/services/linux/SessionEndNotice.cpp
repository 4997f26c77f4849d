/*
 * Runs the current handler when the application object gets a Quit event, then lets the event go
 * on to Qt. The filter shares handler_ by reference, so a handler set later is used without
 * installing the filter anew.
 */
#include "services/linux/SessionEndNotice.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

class QuitFilter : public QObject {
public:
    explicit QuitFilter(std::function<void()>& handler) : handler_(handler) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A filter on the application sees the events of other objects too.
        if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit && handler_) {
            const std::function<void()> handler = handler_; // it may set another
            handler();
        }
        return false; // Qt's own ending follows
    }

private:
    std::function<void()>& handler_;
};

} // namespace

SessionEndNotice::SessionEndNotice() : filter_(std::make_unique<QuitFilter>(handler_)) {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(filter_.get());
}

SessionEndNotice::~SessionEndNotice() = default;

void SessionEndNotice::setHandler(std::function<void()> handler) { handler_ = std::move(handler); }
