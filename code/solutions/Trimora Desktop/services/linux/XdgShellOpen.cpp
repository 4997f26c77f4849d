#include "services/linux/XdgShellOpen.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>

#include "platform/os/Files.h"
#include "services/linux/XdgTool.h"
#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "utils/PathUtils.h"

namespace {

constexpr int kFileManagerTimeoutMs = 2000;

// xdg-open's exit statuses 1 to 4, as its manual gives them.
constexpr int kStatusTexts[] = {IDS_XDG_OPEN_STATUS_1, IDS_XDG_OPEN_STATUS_2, IDS_XDG_OPEN_STATUS_3, IDS_XDG_OPEN_STATUS_4};

} // namespace

bool XdgShellOpen::open(const std::u16string& target) {
    const std::string argument = os::nativePath(target);
    // A leading "-" would be taken for one of xdg-open's options.
    if (argument.empty() || argument.front() == '-') {
        error_ = loadString(IDS_XDG_OPEN_BAD_NAME);
        return false;
    }
    error_ = runXdgTool("xdg-open", {"xdg-open", argument}, kWaitMs, kStatusTexts);
    return error_.empty();
}

bool XdgShellOpen::openFileLocation(const std::u16string& path) {
    const std::u16string folder = qvutils::parent(path);
    if (folder.empty() || !os::isDirectory(folder)) {
        error_ = loadString(IDS_XDG_OPEN_NO_FOLDER);
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.FileManager1"_qs, u"/org/freedesktop/FileManager1"_qs,
                                                       u"org.freedesktop.FileManager1"_qs, u"ShowItems"_qs);
    // The address from the name's bytes: one that is not UTF-8 keeps them, escaped.
    const QByteArray address = "file://" + QByteArray::fromStdString(os::nativePath(path)).toPercentEncoding("/");
    call << QStringList{QString::fromLatin1(address)} << QString();
    const QDBusMessage answer = QDBusConnection::sessionBus().call(call, QDBus::Block, kFileManagerTimeoutMs);
    if (answer.type() == QDBusMessage::ReplyMessage) {
        error_.clear();
        return true;
    }
    return open(folder); // without a file manager service the folder opens without selection
}
