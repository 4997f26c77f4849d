#include "host/DesktopWarningBox.h"

#include <cstdlib>
#include <iostream>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "extension/ShellStringTable.h"
#include "platform/os/Text.h"

namespace {

bool onADisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(name); value && *value)
            return true;
    return false;
}

} // namespace

void DesktopWarningBox::showWarning(const std::u16string& message, const std::u16string& caption) {
    shown_ = true;
    // A name whose bytes are not UTF-8 shows with replacement characters.
    const std::u16string text = os::withReplacementCharacters(message);
    std::cerr << os::utf16ToUtf8(caption).value_or("") << ": " << os::utf16ToUtf8(text).value_or("") << '\n';
    if (!onADisplay())
        return;
    static int argc = 1;
    static char name[] = "trimora-shell";
    static char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    // The button's text is ours too: the box is all trimora-shell shows, and Qt's translations are
    // not loaded for it.
    QMessageBox box(QMessageBox::Warning, QString::fromStdU16String(caption), QString::fromStdU16String(text),
                    QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QString::fromStdU16String(loadShellString(IDS_OK)));
    box.exec();
}
