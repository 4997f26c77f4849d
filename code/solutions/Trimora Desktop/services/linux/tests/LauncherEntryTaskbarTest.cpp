// The run's progress reaches the task bar as the launcher entry's signals on the session bus.
#include <gtest/gtest.h>

#include "SessionBus.h"
#include "services/linux/LauncherEntryTaskbar.h"

namespace {

// Drives the sender over a real connection to a test bus and compares the signals received, in
// order, with the expected ones. It is skipped where that bus has not started.
TEST(LauncherEntryTaskbarTest, ProgressAndItsEndAreSentForTheApplicationEntry) {
    SessionBus bus;
    if (!bus.started())
        GTEST_SKIP() << bus.reason();
    QDBusConnection connection = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), u"taskbar"_qs);
    ASSERT_TRUE(connection.isConnected());

    LauncherEntryTaskbar taskbar(connection, u"trimora.desktop"_qs);
    taskbar.setProgressValue(0x42, 0, 100);
    taskbar.setProgressValue(0x42, 37, 100);
    taskbar.setProgressValue(0x42, 5, 0); // nothing to do yet
    taskbar.setProgressValue(0x42, 100, 100);
    taskbar.clearProgress(0x42);
    // Only clearProgress() sends a false flag, and it comes last, so the wait ends once all five
    // signals are in.
    const auto updates = bus.updatesUntil([](const SessionBus::Update& u) { return u.progressVisible == false; });

    struct Expected {
        double progress;
        bool visible;
    };
    const Expected expected[] = {{0.0, true}, {0.37, true}, {0.0, true}, {1.0, true}, {0.0, false}};
    // Must stop here on a mismatch, as the loop indexes expected by the number of updates.
    ASSERT_EQ(updates.size(), std::size(expected));
    for (std::size_t i = 0; i < updates.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(updates[i].path, "/com/alderwyn/Trimora/LauncherEntry");
        EXPECT_EQ(updates[i].applicationUri, "application://trimora.desktop");
        ASSERT_TRUE(updates[i].progress.has_value());
        EXPECT_DOUBLE_EQ(*updates[i].progress, expected[i].progress);
        EXPECT_EQ(updates[i].progressVisible, expected[i].visible);
    }
    // Qt keeps a named connection until it is closed by that name.
    QDBusConnection::disconnectFromBus(u"taskbar"_qs);
}

} // namespace
