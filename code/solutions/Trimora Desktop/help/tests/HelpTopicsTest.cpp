#include <gtest/gtest.h>

#include "TestSupport.h"
#include "help/HelpTopics.h"
#include "platform/os/Files.h"
#include "services/fakes/FakeDesktopServices.h"

namespace {

struct German : IResourceLocaleAccessor {
    std::u16string getLanguage() const override { return u"de"; }
};

TEST(HelpTopics, MissingLanguageFallsBackToEnglishAndTopicsPassThrough) {
    FakeDesktopServices services;
    trmtest::TempDir dir;
    const std::u16string folder = os::fromNativePath(dir.path().string());
    std::filesystem::create_directories(dir / "lang/en");
    trmtest::writeFile(dir / "lang/en/Trimora Desktop.chm", "help");
    const auto german = std::make_shared<German>();

    showHelpTopic(WindowHandle(), german, kHelpFileName, kHelpTopicFileLimit, folder);
    std::filesystem::create_directories(dir / "lang/de");
    trmtest::writeFile(dir / "lang/de/Trimora Desktop.chm", "Hilfe");
    showHelpTopic(WindowHandle(), german, kHelpFileName, u"", folder);

    ASSERT_EQ(services.help->calls.size(), 2u);
    EXPECT_EQ(services.help->calls[0].helpFile, folder + u"/lang/en/Trimora Desktop.chm");
    EXPECT_EQ(services.help->calls[0].topic, u"Desktop Application.html#100Files");
    EXPECT_EQ(services.help->calls[1].helpFile, folder + u"/lang/de/Trimora Desktop.chm");
    EXPECT_EQ(services.help->calls[1].topic, u"");
}

TEST(HelpTopics, WithoutFolderTheProgramsOwnFolderIsUsed) {
    FakeDesktopServices services;
    showHelpTopic(WindowHandle(), kHelpTopicLegalNotices);
    ASSERT_EQ(services.help->calls.size(), 1u);
    const std::u16string programFolder = os::programFile().substr(0, os::programFile().rfind(u'/'));
    EXPECT_EQ(services.help->calls[0].helpFile, programFolder + u"/lang/en/Trimora Desktop.chm");
    EXPECT_EQ(services.help->calls[0].topic, u"legal notices.html");
}

} // namespace
