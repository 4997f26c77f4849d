// The folder tree's ticks over a small fixed tree.
#include <gtest/gtest.h>

#include "addfolder/FolderChecks.h"

namespace {

using State = FolderChecks::State;

// /h/{a,b,c}, /h/a/{x,y}, and "/h/a b" that sorts between "/h/a" and "/h/a/x".
FolderChecks tree() {
    // Folders not named here have no subfolders. The listing matters only when a tick is cleared
    // below a ticked folder, since toggle then asks for the siblings.
    return FolderChecks([](const std::u16string& folder) -> std::vector<std::u16string> {
        if (folder == u"/")
            return {u"/h"};
        if (folder == u"/h")
            return {u"/h/a", u"/h/a b", u"/h/b", u"/h/c"};
        if (folder == u"/h/a")
            return {u"/h/a/x", u"/h/a/y"};
        return {};
    });
}

// Flattens the items to pairs, which compare with ==, in the path order of checkedFolders.
std::vector<std::pair<std::u16string, bool>> scanned(const FolderChecks& checks) {
    std::vector<std::pair<std::u16string, bool>> out;
    for (const FolderItem& item : checks.checkedFolders())
        out.emplace_back(item.path, item.includeSubfolders);
    return out;
}

TEST(FolderChecks, TickingTakesTheSubfoldersAndClearingOneKeepsTheRest) {
    FolderChecks checks = tree();
    checks.toggle(u"/h/a/x");
    checks.toggle(u"/h/a b");
    checks.toggle(u"/h"); // subsumes the ticks below
    EXPECT_EQ(scanned(checks), (std::vector<std::pair<std::u16string, bool>>{{u"/h", true}}));
    EXPECT_EQ(checks.state(u"/h/a/y"), State::Checked);
    EXPECT_EQ(checks.state(u"/"), State::Unchecked);

    // The walk goes up from /h/a/y: /h/a turns partly ticked and its other subfolder x gets a
    // tick, then /h turns partly ticked and "a b", b and c get theirs.
    checks.toggle(u"/h/a/y"); // shown ticked through /h
    EXPECT_EQ(scanned(checks), (std::vector<std::pair<std::u16string, bool>>{
                                   {u"/h", false}, {u"/h/a", false}, {u"/h/a b", true}, {u"/h/a/x", true}, {u"/h/b", true}, {u"/h/c", true}}));
    EXPECT_EQ(checks.state(u"/h"), State::PartlyChecked);
    EXPECT_EQ(checks.state(u"/h/a/y"), State::Unchecked);
    EXPECT_EQ(checks.state(u"/h/a/x"), State::Checked);

    checks.toggle(u"/h/a"); // a partly ticked folder is cleared; its ticked branch stays
    EXPECT_EQ(checks.state(u"/h/a"), State::Unchecked);
    EXPECT_EQ(checks.state(u"/h/a/x"), State::Checked);
}

// The root already ends in "/", so the prefix for clearing the ticks below it must not gain a
// second one, or /h/b would stay.
TEST(FolderChecks, TheRootTakesEverything) {
    FolderChecks checks = tree();
    checks.toggle(u"/h/b");
    checks.toggle(u"/");
    EXPECT_EQ(scanned(checks), (std::vector<std::pair<std::u16string, bool>>{{u"/", true}}));
    // /h is the root's only subfolder, so no sibling gets a tick and just the partly ticked root
    // remains.
    checks.toggle(u"/h");
    EXPECT_EQ(scanned(checks), (std::vector<std::pair<std::u16string, bool>>{{u"/", false}}));
    checks.toggle(u"/");
    EXPECT_TRUE(scanned(checks).empty());
}

} // namespace
