#include "ui/language/ProgramLanguage.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "i18n/UserLanguages.h"
#include "strings/DesktopStringResources.h"

namespace {

// Qt's translator of the language in force; owned by the application.
QTranslator* qtTranslator = nullptr;

} // namespace

QString qtTranslationName(std::string_view tableCode) {
    if (tableCode == "pt-br")
        return QStringLiteral("pt_BR");
    if (tableCode == "zh-hans")
        return QStringLiteral("zh_CN");
    if (tableCode == "zh-hant")
        return QStringLiteral("zh_TW");
    return QString::fromLatin1(tableCode.data(), static_cast<qsizetype>(tableCode.size()));
}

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
    if (translator->load(QStringLiteral("qtbase_") + qtTranslationName(code),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        qtTranslator = translator;
    } else {
        // Without Qt's file its few own texts stay English; ours are translated all the same.
        delete translator;
    }
}

void installProgramLanguage() { setProgramLanguages(QLocale::system().uiLanguages()); }
