// Which file of each entry goes to the mail program, and what the user is told when it fails.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/os/Files.h"
#include "services/fakes/FakeDesktopServices.h"
#include "workflow/email/EmailHandOff.h"

namespace {

// Keeps what would have been shown, in call order, so a test can check the texts as well as their
// number.
struct RecordingFeedback : IEmailFeedback {
    void showWarning(int stringId) override { warnings.push_back(stringId); }
    void showError(const std::u16string& text) override { errors.push_back(text); }
    std::vector<int> warnings;
    std::vector<std::u16string> errors;
};

// An entry as it stands after a run. The constructor measures the source on disk, so originalSize
// is overwritten afterwards to suit the case; optimizedSize is set directly, which leaves
// reduction at 0.
std::shared_ptr<FileToOptimize> entry(const std::u16string& source, std::uint64_t original,
                                      const std::u16string& output = {}, std::uint64_t optimized = 0) {
    auto file = std::make_shared<FileToOptimize>(source);
    file->originalSize = original;
    file->outputPath = output;
    file->optimizedSize = optimized;
    return file;
}

TEST(EmailHandOff, EachEntryAttachesItsResultOrItsOriginal) {
    trmtest::TempDir dir;
    // The one output that exists. Sources need no file, since collectAttachments asks the disk
    // about outputs and judges originals by their recorded size.
    trmtest::writeFile(dir / "a_opt.pptx", "x");
    const std::u16string optimised = os::fromNativePath((dir / "a_opt.pptx").string());
    struct Case {
        const char* name;
        std::shared_ptr<FileToOptimize> file;
        std::vector<std::u16string> attached;
        bool warned;
    };
    // The sizes pick the branch: 20000 with its file present attaches the result, 20000 with the
    // file gone falls back and warns, 0 with an original of 50000 attaches the original silently,
    // and 0 for both attaches nothing and warns.
    const Case cases[] = {
        {"optimised", entry(u"/d/a.pptx", 50000, optimised, 20000), {optimised}, false},
        {"not reduced: the original, no warning", entry(u"/d/b.pptx", 50000), {u"/d/b.pptx"}, false},
        {"optimised file gone: the original instead",
         entry(u"/d/c.pptx", 50000, u"/gone/c.pptx", 20000),
         {u"/d/c.pptx"},
         true},
        {"no file at all", entry(u"/d/d.pptx", 0), {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::u16string> attachments;
        bool warned = false;
        collectAttachments({c.file}, attachments, warned);
        EXPECT_EQ(attachments, c.attached);
        EXPECT_EQ(warned, c.warned);
    }
}

// The steps share one fake client and one recorder, so the counts run on from step to step and
// their order matters.
TEST(EmailHandOff, FailuresAreShownWithTheirMessage) {
    FakeDesktopServices services;
    RecordingFeedback feedback;
    EXPECT_FALSE(sendEmail({}, &feedback, true)) << "nothing to attach: no message, no warning";
    EXPECT_TRUE(feedback.warnings.empty());
    EXPECT_TRUE(services.email->messages.empty());

    EXPECT_TRUE(sendEmail({u"/d/a.pptx", u"/d/b.pdf"}, &feedback, true));
    EXPECT_EQ(feedback.warnings, std::vector<int>{182});
    ASSERT_EQ(services.email->messages.size(), 1u);
    EXPECT_EQ(services.email->messages[0].attachments,
              (std::vector<std::u16string>{u"/d/a.pptx", u"/d/b.pdf"}));

    // The fake keeps this result until it is set again below.
    services.email->result = IEmailClient::PathsNotRepresentable;
    services.email->failed = {u"/d/x1", u"/d/x2"};
    EXPECT_FALSE(sendEmail({u"/d/x1", u"/d/x2"}, &feedback, false));
    ASSERT_EQ(feedback.errors.size(), 1u);
    // Checks the end of the text: the paths are joined by single line feeds, with none after the
    // last.
    EXPECT_TRUE(feedback.errors[0].ends_with(u":\n/d/x1\n/d/x2"));

    services.email->result = IEmailClient::Failed;
    services.email->error = u"no mail program";
    EXPECT_FALSE(sendEmail({u"/d/a.pptx"}, &feedback, false));
    // The second failure is added behind the first, hence index 1.
    EXPECT_TRUE(feedback.errors[1].ends_with(u"Internal error message: no mail program"));
    EXPECT_FALSE(sendEmail({u"/d/a.pptx"}, nullptr, true)) << "silent without feedback";
    EXPECT_EQ(feedback.errors.size(), 2u);
}

} // namespace
