// The program's language as the user's locale gives it: Qt's languages and the environment's (the
// add-ins' way) choose the same table, missing languages fall back to English, Qt's own texts come
// in the same language, numbers are written as the locale writes them, and the main window's menus
// are in the program's language.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLocale>
#include <QWidget>

#include "TestSupport.h"
#include "strings/DesktopStringResources.h"
#include "ui/language/ProgramNumberFormat.h"

TEST(ProgramLanguage, QtAndTheEnvironmentChooseTheSameLanguage) {
    struct Case {
        std::vector<std::string> environment;
        std::string expected; // desktop table, settings table, environment's choice, Qt's Cancel | sizes
    };
    // The sample tables carry English and German so far; every language Qt and the tables know
    // is chosen the same way (the language choice's own tests cover the rest).
    const Case cases[] = {
        // Qt writes numbers in C as in English (United States).
        {{}, "en en en Cancel | 1.50 MB | 5,120 KB"},
        {{"LANG=de_DE.UTF-8"}, "de de de Abbrechen | 1,50 MB | 5.120 KB"},
        {{"LANG=de_AT.UTF-8"}, "de de de Abbrechen | 1,50 MB | 5\u00a0120 KB"},
        {{"LANG=C"}, "en en en Cancel | 1.50 MB | 5,120 KB"},
        {{"LANG=POSIX"}, "en en en Cancel | 1.50 MB | 5,120 KB"},
        {{"LANG=en_US.UTF-8"}, "en en en Cancel | 1.50 MB | 5,120 KB"},
        {{"LANG=en_US.UTF-8", "LANGUAGE=ru:de"}, "de de de Abbrechen | 1.50 MB | 5,120 KB"},
        {{"LANG=de_DE.UTF-8", "LC_MESSAGES=en_GB.UTF-8"}, "en en en Cancel | 1,50 MB | 5.120 KB"},
        {{"LANG=en_US.UTF-8", "LC_ALL=de_CH.UTF-8"}, "de de de Abbrechen | 1.50 MB | 5\u2019120 KB"},
        {{"LANG=C.UTF-8", "LANGUAGE=de"}, "de de de Abbrechen | 1.50 MB | 5,120 KB"},
        // A language without a table: English, also for Qt's texts; the numbers are still Russian.
        {{"LANG=ru_RU.UTF-8"}, "en en en Cancel | 1,50 MB | 5\u00a0120 KB"},
        {{"LANG=hi_IN.UTF-8"}, "en en en Cancel | 1.50 MB | 5,120 KB"},
    };
    trmtest::TempDir home; // the main window reads the user's settings
    for (const auto& c : cases) {
        std::vector<std::string> argv = {TRM_LANGUAGE_PROBE, "HOME=" + home.path().string(),
                                         "XDG_CONFIG_HOME=" + (home / "config").string()};
        argv.insert(argv.end(), c.environment.begin(), c.environment.end());
        const auto result = trmtest::run(argv);
        ASSERT_EQ(result.exitCode, 0) << result.output;
        std::string label;
        for (const auto& e : c.environment)
            label += e + " ";
        // Qt may warn on standard error first.
        const bool german = c.expected.starts_with("de");
        const std::string menus = german ? "&Datei &Bearbeiten &Hilfe | &Optimieren" : "&File &Edit &Help | &Optimize";
        EXPECT_NE(result.output.find(c.expected + "\n" + menus + "\n"), std::string::npos) << label << ": " << result.output;
    }
}

// Japanese, Korean and both Chinese scripts show in the font the program's windows use (with the
// fonts it falls back on): a character no installed font has would show as a box.
TEST(ProgramLanguage, EastAsianTextsHaveAGlyphForEveryCharacter) {
    const QWidget window;
    const QFontMetrics metrics(window.font());
    int languages = 0;
    for (const auto& language : desktopStrings().languages()) {
        if (language.code != "ja" && language.code != "ko" && language.code != "zh-hans" && language.code != "zh-hant")
            continue;
        ++languages;
        QString missing;
        for (const auto& entry : language.entries)
            for (const char32_t c : QString::fromStdU16String(std::u16string(entry.text)).toUcs4())
                if (c > u' ' && !metrics.inFontUcs4(c) && !missing.contains(QString::fromUcs4(&c, 1)))
                    missing += QString::fromUcs4(&c, 1);
        EXPECT_TRUE(missing.isEmpty()) << language.code << " has no glyph for " << missing.toStdString();
    }
    EXPECT_EQ(languages, 4);
}

TEST(ProgramNumberFormat, SeparatorsAndDigitGroupsAsQtWritesThem) {
    const NumberFormat indian = numberFormatOf(QLocale(QStringLiteral("hi_IN")));
    EXPECT_EQ(indian.grouping, (std::vector<int>{3, 2}));
    EXPECT_EQ(formatFileSize(false, std::int64_t{1234567} * 1024, indian), u"12,34,567 KB");
    const NumberFormat swiss = numberFormatOf(QLocale(QStringLiteral("de_CH")));
    EXPECT_EQ(formatFileSize(true, 1572864, swiss), u"1.50 MB");
    EXPECT_EQ(formatFileSize(false, 1073741824, swiss), u"1\u2019048\u2019576 KB");
}
