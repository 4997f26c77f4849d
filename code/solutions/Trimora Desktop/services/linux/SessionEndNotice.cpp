#include "services/linux/SessionEndNotice.h"

#include <QGuiApplication>
#include <QSessionManager>

SessionEndNotice::~SessionEndNotice() { QObject::disconnect(connection_); }

void SessionEndNotice::setHandler(std::function<void()> handler) {
    QObject::disconnect(connection_);
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || !handler)
        return;
    // Direct: the handler must run before the session manager goes on with the log-off.
    connection_ = QObject::connect(
        app, &QGuiApplication::commitDataRequest, app, [handler = std::move(handler)](QSessionManager&) { handler(); },
        Qt::DirectConnection);
}
