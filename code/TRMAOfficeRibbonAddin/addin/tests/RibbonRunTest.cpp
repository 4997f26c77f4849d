// The ribbon button's whole road with the desktop program: the host's document closed and handed
// over, listed in the program's main window until the user presses Optimize, and reopened when the
// user leaves the results with Exit. The program runs in this process (offscreen) so the test can
// press its buttons; the add-in starts the stand-in, whose recorded arguments are the program's
// command line.
#include <filesystem>

#include <gtest/gtest.h>

#include "InMemoryOfficeHost.h"
#include "LaunchTest.h"
#include "TRMAOfficeRibbonAddin/addin/CConnect.h"
#include "WidgetTestSupport.h"
#include "app/DesktopWorkflowWindows.h"
#include "engine/tags/OfficeFileTag.h"
#include "lists/records/CTRMOrigFileRecord.h"
#include "platform/os/Files.h"
#include "services/fakes/FakeDesktopServices.h"
#include "ui/mainwindow/CTrimoraDlg.h"
#include "ui/results/ResultsDlgView.h"
#include "workflow/callbacks/LaunchedFromEmailClient.h"
#include "workflow/placement/OutputPathResolver.h"
#include "workflow/run/CTRMWorkflow.h"

namespace fs = std::filesystem;

namespace {

class RibbonRunTest : public LaunchTest {
protected:
    // Presses the ribbon button over the document in a host of that kind, the user agreeing to
    // close it; the desktop program's command line.
    std::vector<std::string> click(OfficeApplicationKind kind, const fs::path& path) {
        setUserExePath(standIn());
        auto boxes = std::make_shared<RecordingMessageBoxes>();
        boxes->answers = {IHostMessageBoxes::IDYES};
        CConnect addin(boxes);
        auto application = std::make_shared<InMemoryOfficeApplication>(kind);
        EXPECT_EQ(addin.OnConnection(application, 0), os::S_OK);
        auto document = std::make_shared<InMemoryDocument>();
        document->fullName = os::fromNativePath(path.string());
        document->folder = os::fromNativePath(path.parent_path().string());
        application->active = document;
        addin.ButtonClicked();
        EXPECT_FALSE(document->open);
        const auto record = waitForRecord();
        return record ? record->args : std::vector<std::string>{};
    }

    FakeDesktopServices services;
};

TEST_F(RibbonRunTest, OptimisedDocumentIsReopenedOrTheOriginalWhenNothingWasGained) {
    TRM_REQUIRE_CORPUS("office");
    struct Case {
        OfficeApplicationKind kind;
        const char* name;
        bool reduced;
    };
    const Case cases[] = {
        {OfficeApplicationKind::PowerPoint, "KEY02.pptx", true},
        {OfficeApplicationKind::Word, "issue_51265_3.docx", true},
        {OfficeApplicationKind::Excel, "47668.xlsx", true},
        {OfficeApplicationKind::Excel, "58325_lt.xlsx", false},  // nothing to gain
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path copy = root() / "docs" / c.name;
        fs::create_directories(copy.parent_path());
        fs::copy_file(trmtest::corpusDir("office") / c.name, copy);
        const std::u16string document = os::fromNativePath(copy.string());
        const std::vector<std::string> arguments = click(c.kind, copy);
        ASSERT_EQ(arguments.size(), 3u);
        EXPECT_EQ(arguments[1], "/addin");

        services.shell->opened.clear();
        DesktopWorkflowWindows windows;
        CTRMWorkflow workflow(CommandLine::fromArguments(arguments, os::currentDirectory()), windows, nullptr);
        const std::u16string optimised =
            OutputPathResolver(*workflow.makeSettings(), LaunchedFromEmailClient(workflow)).optimizedCopyPath(document);
        bool listed = false, resultsShown = false;
        whenModalIs<CTrimoraDlg>([&](CTrimoraDlg& window) {
            // The document waits in the list for the user.
            CTRMReportControl& list = window.reportControl();
            listed = list.recordCount() == 1 &&
                     dynamic_cast<const CTRMOrigFileRecord&>(*list.record(0)).path() == document;
            EXPECT_FALSE(fs::exists(os::nativePath(optimised)));
            whenModalIs<ResultsDlgView>([&](ResultsDlgView& results) {
                resultsShown = true;
                EXPECT_FALSE(results.restartButton().isVisible());
                results.exitButton().click();
            });
            window.optimizeButton()->click();
        });
        EXPECT_EQ(workflow.run(), 0);
        EXPECT_TRUE(listed);
        EXPECT_TRUE(resultsShown);

        // The host is handed the optimised copy, smaller and tagged; else its own document.
        EXPECT_EQ(services.shell->opened, std::vector<std::u16string>{c.reduced ? optimised : document});
        EXPECT_EQ(fs::exists(os::nativePath(optimised)), c.reduced);
        if (c.reduced) {
            EXPECT_LT(getFileSize(optimised), static_cast<std::int64_t>(fs::file_size(copy)));
            IFileTag::VersionInfo version;
            EXPECT_TRUE(createFileTag(optimised)->getVersionInfo(version));
            EXPECT_EQ(version.major, 9);
        }
    }
}

} // namespace
