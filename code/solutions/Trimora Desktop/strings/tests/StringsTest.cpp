/*
 * Checks the lookup across both string tables and the filling of message patterns.
 */
#include <gtest/gtest.h>

#include "strings/DesktopStringIds.h"
#include "strings/DesktopStringResources.h"
#include "strings/MessageFormat.h"

TEST(DesktopStrings, ProgramTextsAndSettingsTextsComeFromOneTable) {
    const DesktopStringResources table;
    EXPECT_EQ(table.loadString(IDS_FILE_TYPE_NOT_SUPPORTED), u"File type not supported.");
    EXPECT_EQ(table.loadString(IDS_DEFAULT_PROFILE), u"Default");
    // Neither table holds id 1, and an unknown id gives an empty text.
    EXPECT_EQ(table.loadString(1), u"");
}

TEST(MessageFormat, InsertsNumberedArgumentsOnce) {
    struct Case {
        std::u16string_view pattern;
        std::u16string expected;
    };
    // The first argument itself contains "%2", which must come out unchanged and not turn into
    // "b". In the third case the missing argument leaves two spaces side by side.
    const Case cases[] = {
        {u"The folder %1 does not exist.", u"The folder /a/%2 does not exist."},
        {u"%2 of %1", u"b of /a/%2"},
        {u"100%% done, %3 missing", u"100% done,  missing"},
        {u"50% and %x and trailing %", u"50% and %x and trailing %"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatMessage(c.pattern, {u"/a/%2", u"b"}), c.expected) << std::string(c.pattern.begin(), c.pattern.end());
}
