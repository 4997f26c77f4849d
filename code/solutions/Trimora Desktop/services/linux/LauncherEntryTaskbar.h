// Taskbar progress on Linux: task managers and docks (KDE Plasma, Dash to Dock, Plank) draw a
// progress bar over an application's launcher when it broadcasts the launcher entry's "Update"
// signal on the session bus. The entry is the application's, not a window's: the window handed in
// only says that a window shows the run. Without a session bus nothing is sent.
#pragma once

#include <QDBusConnection>
#include <QString>

#include "services/ITaskbarList.h"

class LauncherEntryTaskbar : public ITaskbarList {
public:
    // applicationEntry: the name of the program's installed application entry ("trimora.desktop").
    LauncherEntryTaskbar(QDBusConnection bus, const QString& applicationEntry);

    void setProgressValue(WindowHandle window, std::uint64_t done, std::uint64_t total) override;
    void clearProgress(WindowHandle window) override;

    // The object path the signals come from, and their interface.
    static constexpr const char* kObjectPath = "/com/alderwyn/Trimora/LauncherEntry";
    static constexpr const char* kInterface = "com.canonical.Unity.LauncherEntry";

private:
    void update(double progress, bool visible);

    QDBusConnection bus_;
    QString applicationUri_;
};
