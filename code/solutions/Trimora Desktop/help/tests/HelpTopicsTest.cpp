/*
 * Checks how a topic becomes a page path, an anchor and a language, on help trees built in
 * temporary folders. The fake desktop services record what showHelpTopic passes to the viewer, so
 * no page is really opened. The last test differs: it looks up the pages that belong to the
 * running test program.
 */
#include <gtest/gtest.h>

#include "ScopedUserLanguages.h"
#include "TestSupport.h"
#include "help/HelpTopics.h"
#include "help/IResourceLocaleAccessor.h"
#include "platform/os/Files.h"
#include "services/fakes/FakeDesktopServices.h"
#include "strings/DesktopStringResources.h"

namespace {

// Fixes the language at German, so that the fallback test depends neither on the user's languages
// nor on a string table.
struct German : IResourceLocaleAccessor {
    std::u16string getLanguage() const override { return u"de"; }
};

// An installed program: <prefix>/bin/Trimora with its help in <prefix>/share/trimora/lang.
TEST(HelpTopics, AMissingPageIsTakenInEnglishAndTheAnchorPassesThrough) {
    FakeDesktopServices services;
    trmtest::TempDir dir;
    const std::u16string prefix = os::fromNativePath(dir.path().string());
    std::filesystem::create_directories(dir / "bin");
    std::filesystem::create_directories(dir / "share/trimora/lang/en");
    std::filesystem::create_directories(dir / "share/trimora/lang/de");
    for (const char* page : {"Desktop Application.html", "index.html", "Preferences.html"})
        trmtest::writeFile(dir / "share/trimora/lang/en" / page, "help");
    // German gets this one page only; the other two exist in English alone, which forces the
    // fallback for them.
    trmtest::writeFile(dir / "share/trimora/lang/de/Preferences.html", "Hilfe");
    const auto german = std::make_shared<German>();

    showHelpTopic(7, german, kHelpTopicFileLimit, prefix + u"/bin");
    showHelpTopic(7, german, u"", prefix + u"/bin");
    showHelpTopic(7, german, kHelpTopicPreferences, prefix + u"/bin");

    ASSERT_EQ(services.help->calls.size(), 3u);
    EXPECT_EQ(services.help->calls[0].owner, 7u);
    EXPECT_EQ(services.help->calls[0].page, prefix + u"/share/trimora/lang/en/Desktop Application.html");
    // The anchor belongs to the topic, not to the language, so it is the same after the fallback
    // to English.
    EXPECT_EQ(services.help->calls[0].anchor, u"100Files");
    EXPECT_EQ(services.help->calls[1].page, prefix + u"/share/trimora/lang/en/index.html"); // the contents
    EXPECT_EQ(services.help->calls[1].anchor, u"");
    EXPECT_EQ(services.help->calls[2].page, prefix + u"/share/trimora/lang/de/Preferences.html");
}

// The program's own accessor names the language of its table in force: the user's, or English when
// the program has no table in it.
TEST(HelpTopics, HelpFollowsTheLanguageOfTheProgramsTexts) {
    FakeDesktopServices services;
    setStringResources(std::make_shared<DesktopStringResources>());
    trmtest::TempDir dir;
    const std::u16string prefix = os::fromNativePath(dir.path().string());
    for (const char* language : {"en", "de"}) {
        std::filesystem::create_directories(dir / "share/trimora/lang" / language);
        trmtest::writeFile(dir / "share/trimora/lang" / language / "Preferences.html", "help");
    }
    for (const char* languages : {"de_AT.UTF-8", "fr_FR.UTF-8"}) {
        // Holds for one round of the loop, so showHelpTopic has to be called inside it. German for
        // Austria leads to "de"; French, which has no table, leads to "en".
        const trmtest::ScopedUserLanguages chosen({languages});
        showHelpTopic(7, makeResourceLocaleAccessor(), kHelpTopicPreferences, prefix + u"/bin");
    }
    // The string resources outlive the test, so they are reset before the first ASSERT, which
    // would leave the function on failure.
    setStringResources(nullptr);
    ASSERT_EQ(services.help->calls.size(), 2u);
    EXPECT_EQ(services.help->calls[0].page, prefix + u"/share/trimora/lang/de/Preferences.html");
    EXPECT_EQ(services.help->calls[1].page, prefix + u"/share/trimora/lang/en/Preferences.html");
}

TEST(HelpTopics, TheDataFolderIsTheNearestAboveTheProgramAndElseTheInstalledPlace) {
    trmtest::TempDir dir;
    const std::u16string root = os::fromNativePath(dir.path().string());
    std::filesystem::create_directories(dir / "build/share/trimora/lang/en");
    std::filesystem::create_directories(dir / "build/code/app");
    // Neither build/code/app nor build/code has the help, so the third folder tried, build, gives
    // the answer.
    EXPECT_EQ(programDataFolder(root + u"/build/code/app"), root + u"/build/share/trimora");
    // This folder was never created: the climb works on the path's text, finds nothing and falls
    // back to the parent of bin.
    EXPECT_EQ(programDataFolder(root + u"/elsewhere/bin"), root + u"/elsewhere/share/trimora");
    // The answer is the same whether the root has such a folder or the fallback names it; the call
    // also shows that the climb ends.
    EXPECT_EQ(programDataFolder(u"/"), u"/share/trimora");
}

TEST(HelpTopics, WithoutAFolderTheRunningProgramsHelpIsShown) {
    FakeDesktopServices services;
    showHelpTopic(WindowHandle(), kHelpTopicLegalNotices);
    ASSERT_EQ(services.help->calls.size(), 1u);
    // The folder is cut off at the last slash here, without the path helper that showHelpTopic
    // uses.
    const std::u16string data = programDataFolder(os::programFile().substr(0, os::programFile().rfind(u'/')));
    EXPECT_EQ(services.help->calls[0].page, data + u"/lang/en/legal notices.html");
    EXPECT_TRUE(os::exists(services.help->calls[0].page)); // the build tree's copy of the pages
}

} // namespace
