// The end of the session reaches the handler through the application's Quit event, which Qt sends
// when the session manager says the session is over.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include "services/linux/SessionEndNotice.h"

namespace {

// Installed before the notice, so it sees the event after it: keeps Qt from leaving the test's
// event loops for good.
class SwallowQuit : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Quit; }
};

TEST(SessionEndNoticeTest, OnlyTheQuitOfTheSessionRunsTheHandlerInForce) {
    int argc = 1;
    char name[] = "session_end_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    SwallowQuit swallow;
    app.installEventFilter(&swallow);

    SessionEndNotice notice;
    int first = 0, second = 0;
    const auto send = [&app](QEvent::Type type) {
        QEvent event(type);
        QCoreApplication::sendEvent(&app, &event);
    };
    send(QEvent::Quit); // no handler yet
    notice.setHandler([&first] { ++first; });
    send(QEvent::User);
    EXPECT_EQ(first, 0);
    send(QEvent::Quit);
    EXPECT_EQ(first, 1);
    notice.setHandler([&second] { ++second; });
    send(QEvent::Quit);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    notice.setHandler({});
    send(QEvent::Quit);
    EXPECT_EQ(second, 1);
}

} // namespace
