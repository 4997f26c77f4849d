/*
 * Checks how a filter text separated by bars becomes name and pattern pairs, with empty parts
 * skipped.
 */
#include <gtest/gtest.h>

#include "services/IFileDialog.h"

namespace {

TEST(FileTypes, NamesAndPatternsAlternateAndAMissingPatternSetsNothing) {
    std::vector<FileType> types;
    ASSERT_TRUE(parseFileTypes(u"CSV (Comma delimited)|*.csv||Pictures|*.jpg;*.png|", types));
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0].name, u"CSV (Comma delimited)");
    EXPECT_EQ(types[0].pattern, u"*.csv");
    EXPECT_EQ(types[1].pattern, u"*.jpg;*.png");

    std::vector<FileType> untouched;
    // Orphan has no pattern, so the whole text is refused and even the complete CSV pair is not
    // stored.
    EXPECT_FALSE(parseFileTypes(u"CSV|*.csv|Orphan", untouched));
    EXPECT_TRUE(untouched.empty());
    EXPECT_TRUE(parseFileTypes(u"", untouched));
    EXPECT_TRUE(untouched.empty());
}

} // namespace
