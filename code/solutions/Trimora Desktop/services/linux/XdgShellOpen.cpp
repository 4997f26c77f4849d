#include "services/linux/XdgShellOpen.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QUrl>

#include "platform/os/Files.h"
#include "services/linux/XdgTool.h"
#include "utils/PathUtils.h"
#include "utils/TextConversion.h"

namespace {

constexpr int kFileManagerTimeoutMs = 2000;

// xdg-open's exit statuses, as its manual gives them.
std::u16string exitText(int status) {
    switch (status) {
    case 1:
        return u"xdg-open refused its command line (exit status 1)";
    case 2:
        return u"the file does not exist (xdg-open exit status 2)";
    case 3:
        return u"no program was found to open it (xdg-open exit status 3)";
    case 4:
        return u"the program for it could not open it (xdg-open exit status 4)";
    default:
        return u"xdg-open ended with exit status " + qvutils::decimalText(status);
    }
}

} // namespace

bool XdgShellOpen::open(const std::u16string& target) {
    const std::string argument = qvutils::toUTF8(target);
    // A leading "-" would be taken for one of xdg-open's options.
    if (argument.empty() || argument.front() == '-') {
        error_ = u"xdg-open cannot be given this name";
        return false;
    }
    error_ = runXdgTool("xdg-open", {"xdg-open", argument}, kWaitMs, exitText);
    return error_.empty();
}

bool XdgShellOpen::openFileLocation(const std::u16string& path) {
    const std::u16string folder = qvutils::parent(path);
    if (folder.empty() || !os::isDirectory(folder)) {
        error_ = u"its folder does not exist";
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.FileManager1"_qs, u"/org/freedesktop/FileManager1"_qs,
                                                       u"org.freedesktop.FileManager1"_qs, u"ShowItems"_qs);
    call << QStringList{QUrl::fromLocalFile(QString::fromStdU16String(path)).toString()} << QString();
    const QDBusMessage answer = QDBusConnection::sessionBus().call(call, QDBus::Block, kFileManagerTimeoutMs);
    if (answer.type() == QDBusMessage::ReplyMessage) {
        error_.clear();
        return true;
    }
    return open(folder); // without a file manager service the folder opens without selection
}
