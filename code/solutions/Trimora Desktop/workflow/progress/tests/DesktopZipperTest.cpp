// One zip step on its own: what goes into the zip, and how a file left out is reported.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/os/FaultInjection.h"
#include "platform/os/Files.h"
#include "utils/TextConversion.h"
#include "workflow/filelist/ListFile.h"
#include "workflow/progress/DesktopZipper.h"

namespace {

// Adds up the units the zipper reports. advance returns false, the answer ProgressDlg gives while
// nothing is cancelled, so no case here is cut short.
struct StepProgress : qvng::IProgress {
    void complete() override {}
    void addWork(int, bool) override {}
    bool advance(int units, bool) override {
        advanced += units;
        return false;
    }
    int advanced = 0;
};

class DesktopZipperTest : public ::testing::Test {
protected:
    std::u16string put(const std::string& name, const std::string& bytes = "content") {
        trmtest::writeFile(dir / name, bytes);
        return os::fromNativePath((dir / name).string());
    }
    trmtest::TempDir dir;
    StepProgress progress;
};

TEST_F(DesktopZipperTest, LeftOutFilesAreReportedInOutlookRunsOnly) {
    // The list has the form of an Outlook run: UTF-16LE, the zip target first, then the files,
    // then ENDINPUT. Paths reported back are appended after that line.
    const std::u16string list = put("list.tmp", qvutils::toUTF16LE(u"/z.zip\n/a\nENDINPUT\n"));
    const std::u16string plain = put("plain.txt");
    const std::u16string cyrillic = put(qvutils::toUTF8(u"\u0416.txt"));
    ZipWriter::Handle* writer = ZipWriter::create(os::fromNativePath((dir / "z.zip").string()), nullptr);
    ASSERT_NE(writer, nullptr);

    struct Case {
        // Null stands for a zip that could not be created.
        ZipWriter::Handle* writer;
        std::u16string path;
        LaunchMode mode;
        DesktopZipper::Outcome outcome;
    };
    const Case cases[] = {
        {writer, plain, LaunchModeEmailClient, DesktopZipper::Added},
        {writer, cyrillic, LaunchModeEmailClient, DesktopZipper::Added}, // not in code page 437: UTF-8
        {nullptr, plain, LaunchModeEmailClient, DesktopZipper::ReportedOnListFile}, // no zip
        {writer, os::fromNativePath((dir / "missing.txt").string()), LaunchModeEmailClient,
         DesktopZipper::ReportedOnListFile}, // the add fails
        {nullptr, cyrillic, LaunchModeShell, DesktopZipper::LeftOut}, // never on the list
    };
    // The cases share one writer and one list file and run in order, so the checks after the loop
    // see what all of them left behind.
    for (const auto& c : cases) {
        DesktopZipper zipper(c.writer, c.path, list, c.mode, progress);
        zipper.addFile();
        EXPECT_EQ(zipper.outcome(), c.outcome) << qvutils::toUTF8(c.path);
    }
    // One unit for each of the five cases: a file that stays out of the zip moves the bar as well.
    EXPECT_EQ(progress.advanced, 5);
    // The zip must be closed before its entries are read below.
    EXPECT_EQ(ZipWriter::close(writer), ZipWriter::ResultOk);
    // (The reader leaves out "ENDINPUT".)
    EXPECT_EQ(readListFile(list), (std::vector<std::u16string>{u"/z.zip", u"/a", plain,
                                                                os::fromNativePath((dir / "missing.txt").string())}));
    EXPECT_EQ(trmtest::zipEntryNames((dir / "z.zip").string()),
              (std::vector<std::string>{"plain.txt", qvutils::toUTF8(u"\u0416.txt")}));

    // A result line that cannot be written is never taken for a reported file.
    os::injectFault(os::FaultPoint::Write, ENOSPC);
    // The null writer sends the file straight to the list file, where the injected fault makes the
    // write fail. This comes last, so the checks of the list above are not disturbed.
    DesktopZipper lost(nullptr, plain, list, LaunchModeEmailClient, progress);
    lost.addFile();
    EXPECT_EQ(lost.outcome(), DesktopZipper::NotReported);
    // Keeps a fault that was not used up from reaching a later test.
    os::clearFaults();
}

} // namespace
