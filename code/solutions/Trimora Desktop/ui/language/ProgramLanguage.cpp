#include "ui/language/ProgramLanguage.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "i18n/LanguageChoice.h"
#include "i18n/UserLanguages.h"
#include "strings/DesktopStringResources.h"

namespace {

// Qt's translator of the language in force; owned by the application.
QTranslator* qtTranslator = nullptr;

} // namespace

void setProgramLanguages(const QStringList& languages) {
    std::vector<std::string> list;
    for (const QString& language : languages)
        list.push_back(language.toStdString());
    i18n::setUserLanguages(std::move(list));
    if (qtTranslator) {
        QCoreApplication::removeTranslator(qtTranslator);
        delete qtTranslator;
        qtTranslator = nullptr;
    }
    const std::string_view code = desktopStrings().languageCode();
    if (code == "en")
        return;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_") + QString::fromStdString(i18n::posixLocaleName(code)),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        qtTranslator = translator;
    } else {
        // Without Qt's file its few own texts stay English; ours are translated all the same.
        delete translator;
    }
}

void installProgramLanguage() { setProgramLanguages(QLocale::system().uiLanguages()); }
