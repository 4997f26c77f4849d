/*
 * Connects to the application's save-state signal; without a QGuiApplication it does nothing.
 */
#include "services/linux/SessionRestartRegistration.h"

#include <QGuiApplication>
#include <QSessionManager>

void SessionRestartRegistration::registerForRestart() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    // Direct, so that hint and command are set before the signal returns to the session manager.
    QObject::connect(
        app, &QGuiApplication::saveStateRequest, app,
        [](QSessionManager& manager) {
            manager.setRestartHint(QSessionManager::RestartIfRunning);
            manager.setRestartCommand({QCoreApplication::applicationFilePath()});
        },
        Qt::DirectConnection);
}
