// Starts as the program starts, in the locale its arguments give (NAME=value, over a cleared
// LANGUAGE, LC_ALL, LC_MESSAGES and LANG), and prints what the user would see decided:
// the desktop table's language, the settings table's, the language the environment alone chooses
// for the add-ins, Qt's own Cancel button text and two size texts; then the main window's menus
// and its Optimize button.
#include <cstdlib>
#include <cstring>
#include <iostream>

#include <QApplication>
#include <QDialogButtonBox>
#include <QMenuBar>
#include <QPushButton>

#include "app/DesktopWorkflowWindows.h"
#include "i18n/LanguageChoice.h"
#include "platform/os/Text.h"
#include "strings/DesktopStringResources.h"
#include "ui/language/ProgramLanguage.h"
#include "ui/language/ProgramNumberFormat.h"
#include "ui/mainwindow/CTrimoraDlg.h"
#include "workflow/run/CTRMWorkflow.h"

int main(int argc, char** argv) {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        ::unsetenv(name);
    for (int i = 1; i < argc; ++i)
        ::putenv(argv[i]);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    installProgramLanguage();
    installProgramNumberFormat();
    setStringResources(std::make_shared<DesktopStringResources>());

    std::vector<std::string_view> codes;
    for (const auto& language : desktopStrings().languages())
        codes.push_back(language.code);
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    std::cout << desktopStrings().languageCode() << " " << settingsStrings().languageCode() << " "
              << i18n::chooseLanguage(i18n::environmentLanguages(), codes) << " "
              << box.button(QDialogButtonBox::Cancel)->text().toStdString() << " | "
              << *os::utf16ToUtf8(formatFileSize(true, 1572864)) << " | " << *os::utf16ToUtf8(formatFileSize(false, 5242880))
              << "\n";

    DesktopWorkflowWindows windows;
    CTRMWorkflow workflow(CommandLine(u"Trimora"), windows, nullptr);
    CTrimoraDlg window(workflow);
    for (QAction* menu : window.menuBar()->actions())
        std::cout << menu->text().toStdString() << " ";
    std::cout << "| " << window.optimizeButton()->text().toStdString() << "\n";
    return 0;
}
