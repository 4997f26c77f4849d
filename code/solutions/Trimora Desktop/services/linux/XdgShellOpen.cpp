#include "services/linux/XdgShellOpen.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QUrl>

#include "platform/os/Files.h"
#include "platform/os/Process.h"
#include "utils/PathUtils.h"
#include "utils/TextConversion.h"

namespace {
constexpr int kFileManagerTimeoutMs = 2000;
} // namespace

bool XdgShellOpen::open(const std::u16string& target) {
    const std::string argument = qvutils::toUTF8(target);
    // A leading "-" would be taken for one of xdg-open's options.
    if (argument.empty() || argument.front() == '-')
        return false;
    return os::startProcess("xdg-open", {"xdg-open", argument}) == os::ERROR_SUCCESS_;
}

void XdgShellOpen::openFileLocation(const std::u16string& path) {
    const std::u16string folder = qvutils::parent(path);
    if (folder.empty() || !os::isDirectory(folder))
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.FileManager1"_qs, u"/org/freedesktop/FileManager1"_qs,
                                                       u"org.freedesktop.FileManager1"_qs, u"ShowItems"_qs);
    call << QStringList{QUrl::fromLocalFile(QString::fromStdU16String(path)).toString()} << QString();
    const QDBusMessage answer = QDBusConnection::sessionBus().call(call, QDBus::Block, kFileManagerTimeoutMs);
    if (answer.type() != QDBusMessage::ReplyMessage)
        open(folder);  // without a file manager service the folder opens without selection
}
