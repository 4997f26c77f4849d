// The program's language as the user's locale gives it: Qt's languages and the environment's (the
// add-ins' way) choose the same table, missing languages fall back to English, and Qt's own texts
// come in the same language.
#include <gtest/gtest.h>

#include "TestSupport.h"

TEST(ProgramLanguage, QtAndTheEnvironmentChooseTheSameLanguage) {
    struct Case {
        std::vector<std::string> environment;
        std::string expected; // desktop table, settings table, environment's choice, Qt's Cancel
    };
    // The sample tables carry English and German so far; every language Qt and the tables know
    // is chosen the same way (the language choice's own tests cover the rest).
    const Case cases[] = {
        {{}, "en en en Cancel"},
        {{"LANG=de_DE.UTF-8"}, "de de de Abbrechen"},
        {{"LANG=de_AT.UTF-8"}, "de de de Abbrechen"},
        {{"LANG=C"}, "en en en Cancel"},
        {{"LANG=POSIX"}, "en en en Cancel"},
        {{"LANG=en_US.UTF-8", "LANGUAGE=ru:de"}, "de de de Abbrechen"},
        {{"LANG=de_DE.UTF-8", "LC_MESSAGES=en_GB.UTF-8"}, "en en en Cancel"},
        {{"LANG=en_US.UTF-8", "LC_ALL=de_CH.UTF-8"}, "de de de Abbrechen"},
        {{"LANG=C.UTF-8", "LANGUAGE=de"}, "de de de Abbrechen"},
        // A language without a table: English, also for Qt's texts.
        {{"LANG=ru_RU.UTF-8"}, "en en en Cancel"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {TRM_LANGUAGE_PROBE};
        argv.insert(argv.end(), c.environment.begin(), c.environment.end());
        const auto result = trmtest::run(argv);
        ASSERT_EQ(result.exitCode, 0) << result.output;
        std::string label;
        for (const auto& e : c.environment)
            label += e + " ";
        // Qt may warn on standard error first; the probe's line comes last.
        EXPECT_TRUE(result.output.ends_with("\n" + c.expected + "\n") || result.output == c.expected + "\n")
            << label << ": " << result.output;
    }
}
