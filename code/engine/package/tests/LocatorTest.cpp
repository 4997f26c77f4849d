/*
 * Checks the "prefix:index:count" texts that name an element within a part, in both directions.
 * Building accepts any kind, while parsing refuses whatever it cannot read exactly.
 */
#include "engine/package/Locator.h"

#include <gtest/gtest.h>

namespace {

TEST(LocatorTest, TextsOfEveryKindReadBack) {
    struct Case {
        std::int32_t kind;
        std::int32_t index, count;
        std::u16string text;
    };
    const Case cases[] = {
        {locator::kPicture, 2, 5, u"pic:2:5"},          {locator::kBackground, 0, 1, u"bkg:0:1"},
        {locator::kVmlPicture, 0, 3, u"vpic:0:3"},      {locator::kWordObject, 1, 2, u"embo:1:2"},
        {locator::kWordPictObject, 7, 12, u"embp:7:12"}, {locator::kShapeFill, 3, 4, u"fill:3:4"},
    };
    // The index counts from 0 and the count is the total, so "pic:2:5" is the third of five.
    for (const auto& c : cases) {
        EXPECT_EQ(makeLocatorText(c.index, c.count, c.kind), c.text);
        auto parsed = parseLocator(c.text);
        ASSERT_TRUE(parsed) << c.kind;
        EXPECT_EQ(parsed->kind, c.kind);
        EXPECT_EQ(parsed->index, c.index);
        EXPECT_EQ(parsed->count, c.count);
    }
    EXPECT_EQ(makeLocatorText(0, 1, 99), u"embp:0:1");  // unknown kinds fall back
    EXPECT_EQ(makeLocatorText(0, 1, -1), u"embp:0:1");
}

TEST(LocatorTest, MalformedTextsAreRefused) {
    // An index equal to the count ("pic:3:3"), numbers beyond 32 bits, trailing characters, extra
    // pieces and a prefix in the wrong case are all refused.
    for (const char16_t* text : {u"", u"pic", u"pic:", u"pic:1", u"pic:1:", u"pic::3", u"pic:-1:3", u"pic:3:3",
                                 u"pic:1:2:3", u"foo:1:2", u"pic:1x:2", u"pic:99999999999:100000000000", u"PIC:1:2"}) {
        EXPECT_FALSE(parseLocator(text)) << std::string(text, text + std::char_traits<char16_t>::length(text));
    }
}

TEST(LocatorTest, SplitKeepsEveryPiece) {
    EXPECT_EQ(splitLocator(u"pic:2:5"), (std::vector<std::u16string>{u"pic", u"2", u"5"}));
    // Empty pieces are kept, so "a::" gives three; text without a colon gives none.
    EXPECT_EQ(splitLocator(u"a::"), (std::vector<std::u16string>{u"a", u"", u""}));
    EXPECT_TRUE(splitLocator(u"nocolon").empty());
}

} // namespace
