/*
 * Turns a done/total pair into a fraction and broadcasts it on the bus with a visible flag;
 * clearing sends 0.0 with the flag off.
 */
#include "services/linux/LauncherEntryTaskbar.h"

#include <algorithm>

#include <QDBusMessage>
#include <QVariantMap>

LauncherEntryTaskbar::LauncherEntryTaskbar(QDBusConnection bus, const QString& applicationEntry)
    : bus_(std::move(bus)), applicationUri_(u"application://"_qs + applicationEntry) {}

void LauncherEntryTaskbar::setProgressValue(WindowHandle, std::uint64_t done, std::uint64_t total) {
    // The cap keeps the fraction within 0 to 1: 37 of 100 gives 0.37, 150 of 100 gives 1.0, and a
    // total of 0 gives 0.0 instead of a division by zero.
    const double progress = total == 0 ? 0.0 : static_cast<double>(std::min(done, total)) / static_cast<double>(total);
    update(progress, true);
}

void LauncherEntryTaskbar::clearProgress(WindowHandle) { update(0.0, false); }

void LauncherEntryTaskbar::update(double progress, bool visible) {
    if (!bus_.isConnected())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kObjectPath), QString::fromLatin1(kInterface), u"Update"_qs);
    signal << applicationUri_ << QVariantMap{{u"progress"_qs, progress}, {u"progress-visible"_qs, visible}};
    bus_.send(signal);
}
