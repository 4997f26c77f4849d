#include <filesystem>

#include <gtest/gtest.h>

#include "ScopedUserLanguages.h"
#include "InMemoryOfficeHost.h"
#include "LaunchTest.h"
#include "TRMAOfficeRibbonAddin/addin/CConnect.h"
#include "platform/os/Files.h"
#include "platform/os/Text.h"
#include "platform/registry/Key.h"
#include "platform/registry/ValueBytes.h"

namespace fs = std::filesystem;
using MB = IHostMessageBoxes;

namespace {

const std::u16string kSaveFirst = u"Please save the file before optimizing it.";
const std::u16string kSaveNow = u"You should save your file before optimizing.\nSave the file now?";
const std::u16string kSaveFailed = u"Unable to save file.";
const std::u16string kLaunchFailed = u"Unable to launch Trimora.\nPlease make sure Trimora is properly installed.";
const std::u16string kCloseConfirm =
    u"The file needs to be closed before we can optimize it.\nThe file will be reopened after optimization.\n"
    u"Do you want to continue?";

class CConnectTest : public LaunchTest {
protected:
    // ASSERT_EQ needs a function returning void, and on failure it leaves only this helper, not
    // the calling test.
    void connect(std::optional<OfficeApplicationKind> kind = OfficeApplicationKind::Word) {
        application_ = std::make_shared<InMemoryOfficeApplication>(kind);
        ASSERT_EQ(addin_.OnConnection(application_, 0), os::S_OK);
    }
    // A saved document in the test's folder.
    std::shared_ptr<InMemoryDocument> open(const std::string& name) {
        // The document gets a real file on disk as well as a host object, and becomes the active
        // one. Calling this again replaces the active document with a fresh object whose counters
        // start over.
        trmtest::writeFile(root() / name, "content");
        auto document = std::make_shared<InMemoryDocument>();
        document->fullName = os::fromNativePath((root() / name).string());
        document->folder = os::fromNativePath(root().string());
        application_->active = document;
        return document;
    }
    // Only the texts, in the order shown; one comparison therefore checks which boxes appeared,
    // their sequence and that no others came.
    std::vector<std::u16string> shownTexts() const {
        std::vector<std::u16string> texts;
        for (const auto& box : boxes_->shown)
            texts.push_back(box.text);
        return texts;
    }

    // Must stay declared before addin_, because members are initialised in declaration order and
    // addin_ is built from it.
    std::shared_ptr<RecordingMessageBoxes> boxes_ = std::make_shared<RecordingMessageBoxes>();
    CConnect addin_{boxes_};
    std::shared_ptr<InMemoryOfficeApplication> application_;
};

TEST_F(CConnectTest, ConnectsOnlyToPowerPointWordAndExcel) {
    // A separate object, so the refused connection leaves no trace in addin_. An empty kind stands
    // for a host that is none of the three.
    CConnect other(boxes_);
    EXPECT_EQ(other.OnConnection(std::make_shared<InMemoryOfficeApplication>(std::nullopt), 0), os::E_UNEXPECTED);
    connect(OfficeApplicationKind::PowerPoint);
    EXPECT_EQ(application_->commandBars->sinks(), 1u);
    EXPECT_EQ(addin_.OnDisconnection(0), os::S_OK);
    // The sink count falling back to 0 shows that OnDisconnection removed the one added by
    // OnConnection.
    EXPECT_EQ(application_->commandBars->sinks(), 0u);
}

TEST_F(CConnectTest, RibbonXmlIsWellFormedWhateverTheLabelHolds) {
    registry::Key key;
    ASSERT_EQ(registry::Key::createForTest(registry::RootKey::LocalMachine, u"Software\\Alderwyn\\Trimora\\9.0\\Desktop", key),
              os::ERROR_SUCCESS_);
    // The label holds quotes, angle brackets and an ampersand, which would break an attribute if
    // copied raw. It is written before connect() because the settings are read there.
    ASSERT_EQ(key.setValue(u"OfficeRibbonButtonLabel", registry::REG_SZ, registry::szBytes(u"Shrink \"it\" <now> & send")),
              os::ERROR_SUCCESS_);
    connect();
    EXPECT_EQ(addin_.GetCustomUI(u"Microsoft.Word.Document", nullptr), os::E_POINTER);
    std::u16string xml;
    ASSERT_EQ(addin_.GetCustomUI(u"Microsoft.Word.Document", &xml), os::S_OK);
    const fs::path file = root() / "ribbon.xml";
    trmtest::writeFile(file, *os::utf16ToUtf8(xml));
    // An independent parser reads the button back.
    const auto parsed = trmtest::run(
        {trmtest::python(), "-c",
         "import sys, xml.dom.minidom as m\n"
         "d = m.parse(sys.argv[1]); b = d.getElementsByTagName('button')[0]\n"
         "t = d.getElementsByTagName('tab')[0]; g = d.getElementsByTagName('group')[0]\n"
         "print(b.getAttribute('label'), '|', b.getAttribute('onAction'), '|', b.getAttribute('size'), '|',"
         " t.getAttribute('idMso'), '|', g.getAttribute('insertAfterMso'), '|', d.documentElement.getAttribute('onLoad'))",
         file.string()});
    ASSERT_EQ(parsed.exitCode, 0) << parsed.output;
    // Python's print puts a space around each bar and a newline at the end. Only the label was set
    // by this test; the size, tab and group are what the settings give without values of their
    // own.
    EXPECT_EQ(parsed.output, "Shrink \"it\" <now> & send | ButtonClicked | normal | TabHome | GroupFont | OnLoad\n");
}

TEST_F(CConnectTest, ClickHandsTheSavedDocumentOverAndClosesIt) {
    setUserExePath(standIn());
    connect();
    auto document = open("report.docx");
    // One answer is enough: a saved document skips the save question and goes straight to the
    // close question.
    boxes_->answers = {MB::IDYES};
    EXPECT_EQ(addin_.ButtonClicked(), os::S_OK);
    EXPECT_FALSE(document->open);
    EXPECT_EQ(shownTexts(), std::vector<std::u16string>{kCloseConfirm});
    EXPECT_EQ(boxes_->shown[0].owner, RecordingMessageBoxes::kForeground);
    EXPECT_EQ(boxes_->shown[0].caption, u"Trimora");
    // The program is started detached, so its record may appear only after ButtonClicked has
    // returned.
    const auto record = waitForRecord();
    ASSERT_TRUE(record);
    // The first argument is compared with itself, so this checks the number of arguments and the
    // last two, not the program's own name.
    EXPECT_EQ(record->args, (std::vector<std::string>{record->args[0], "/addin", (root() / "report.docx").string()}));
}

TEST_F(CConnectTest, UnsavedChangesAreSavedOrLeftAsTheUserAnswers) {
    // A program that can be started is needed for the closing cases; otherwise the launch failure
    // would add a box to the expected texts.
    setUserExePath(standIn());
    struct Case {
        std::vector<int> answers;
        os::HRESULT saveResult;
        std::vector<std::u16string> shown;
        int saves;
        bool closed;
    };
    // Each row gives the answers, the result of save(), the boxes expected, the number of save()
    // calls and whether the document ends closed. In the last row save() fails, yet counts as one
    // call, and the close question is never reached.
    const Case cases[] = {
        {{MB::IDCANCEL}, os::S_OK, {kSaveNow}, 0, false},
        {{MB::IDNO, MB::IDNO}, os::S_OK, {kSaveNow, kCloseConfirm}, 0, false},
        {{MB::IDNO, MB::IDYES}, os::S_OK, {kSaveNow, kCloseConfirm}, 0, true},
        {{MB::IDYES, MB::IDYES}, os::S_OK, {kSaveNow, kCloseConfirm}, 1, true},
        {{MB::IDYES}, os::E_FAIL, {kSaveNow, kSaveFailed}, 1, false},
    };
    connect(OfficeApplicationKind::PowerPoint);
    for (const auto& c : cases) {
        // One add-in and one set of boxes serve every row, so the earlier row's boxes have to be
        // cleared.
        boxes_->shown.clear();
        auto document = open("deck.pptx");
        document->saved = false;
        document->saveResult = c.saveResult;
        boxes_->answers.assign(c.answers.begin(), c.answers.end());
        addin_.ButtonClicked();
        EXPECT_EQ(shownTexts(), c.shown);
        EXPECT_EQ(document->saves, c.saves);
        EXPECT_EQ(!document->open, c.closed);
        // PowerPoint owns its message boxes.
        EXPECT_EQ(boxes_->shown[0].owner, InMemoryOfficeApplication::kWindow);
    }
}

TEST_F(CConnectTest, NeverSavedDocumentGetsTheHostsSaveAs) {
    connect();
    auto document = open("new.docx");
    // An empty folder is what marks a document as never saved; its full name is left filled and
    // does not matter here.
    document->folder.clear();
    addin_.ButtonClicked();
    EXPECT_EQ(shownTexts(), std::vector<std::u16string>{kSaveFirst});
    EXPECT_EQ(boxes_->shown[0].style, MB::MB_ICONINFORMATION);
    // The add-in finds the host's Save As control by its id and runs it once, after the box. It
    // then stops, so the document stays open.
    EXPECT_EQ(application_->commandBars->saveAsRuns, 1);
    EXPECT_TRUE(document->open);
}

// Without settings of its own the button shows the add-in's texts in the user's language.
TEST_F(CConnectTest, DefaultButtonTextsInTheUsersLanguage) {
    // Has to be in place before connect(), which reads the settings that GetCustomUI takes its
    // texts from, and stays in force until the test ends.
    const trmtest::ScopedUserLanguages german("LANG", "de_DE.UTF-8");
    connect();
    std::u16string xml;
    ASSERT_EQ(addin_.GetCustomUI(u"Microsoft.Word.Document", &xml), os::S_OK);
    EXPECT_NE(xml.find(u"label=\"Optimieren\""), std::u16string::npos) << *os::utf16ToUtf8(xml);
    EXPECT_NE(xml.find(u"screentip=\"Mit Trimora optimieren\""), std::u16string::npos);
    EXPECT_NE(xml.find(u"supertip=\"Erstellt eine kleinere Kopie Ihres Dokuments.\""), std::u16string::npos);
}

// The document is closed first, and IDS_LAUNCH_FAILED follows when the desktop program cannot be
// started (the user opens the saved document again).
TEST_F(CConnectTest, AMissingDesktopProgramIsReportedAfterTheDocumentClosed) {
    // No file exists at this path, so launchOptimizer returns false after the workbook has already
    // been closed.
    setUserExePath((root() / "no-such-program").string());
    connect(OfficeApplicationKind::Excel);
    auto workbook = open("book.xlsx");
    boxes_->answers = {MB::IDYES};
    addin_.ButtonClicked();
    EXPECT_EQ(shownTexts(), (std::vector<std::u16string>{kCloseConfirm, kLaunchFailed}));
    EXPECT_EQ(boxes_->shown[1].style, MB::MB_ICONWARNING);
    EXPECT_FALSE(workbook->open);
    // Puts the same workbook back as open, so that the second half can press the button again.
    workbook->open = true;

    // A document the host refuses to close is not handed over either.
    setUserExePath(standIn());
    boxes_->shown.clear();
    boxes_->answers = {MB::IDYES};
    workbook->closeResult = os::E_FAIL;
    addin_.ButtonClicked();
    EXPECT_EQ(shownTexts(), std::vector<std::u16string>{kCloseConfirm});
    EXPECT_FALSE(fs::exists(root() / "record1" / "done"));
}

TEST_F(CConnectTest, ExcelButtonFollowsTheActiveWorkbook) {
    connect(OfficeApplicationKind::Excel);
    auto ribbon = std::make_shared<InMemoryRibbon>();
    // Without the ribbon from OnLoad the update below would have nothing to invalidate.
    addin_.OnLoad(ribbon);
    // Starts as true so that the false expected next can only come from GetEnabled. No workbook is
    // open yet, which is a success with a null document, not an error.
    bool enabled = true;
    EXPECT_EQ(addin_.GetEnabled(&enabled), os::S_OK);
    EXPECT_FALSE(enabled);
    open("book.xlsx");
    // Opening alone tells the add-in nothing; the update runs its sink, which invalidates the
    // ribbon once.
    application_->commandBars->update();
    EXPECT_EQ(ribbon->invalidations, 1);
    EXPECT_EQ(addin_.GetEnabled(&enabled), os::S_OK);
    EXPECT_TRUE(enabled);
}

TEST_F(CConnectTest, ButtonPictureHasItsColoursMultipliedByAlpha) {
    connect();
    const QImage picture = addin_.OptImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(32, 32));
    EXPECT_EQ(picture.format(), QImage::Format_ARGB32_Premultiplied);
    const QRgb corner = picture.pixel(0, 0);
    // A colour multiplied by alpha cannot exceed it: red 200 at alpha 128 is stored as about 100.
    EXPECT_LE(qRed(corner), qAlpha(corner));
}

TEST_F(CConnectTest, SynchronisedLibraryDocumentReachesTheDesktopProgramAsItsLocalFile) {
    registry::Key key;
    ASSERT_EQ(registry::Key::create(u"SOFTWARE\\SyncEngines\\Providers\\OneDrive\\Team", key), os::ERROR_SUCCESS_);
    // These values link a web address to a local folder: what follows UrlNamespace is looked for
    // under MountPoint.
    for (const auto& [name, value] : std::vector<std::pair<std::u16string, std::u16string>>{
             {u"LibraryType", u"teamsite"},
             {u"UrlNamespace", u"https://contoso.sharepoint.com/sites/Team/Shared Documents/"},
             {u"MountPoint", os::fromNativePath((root() / "Team").string())}})
        ASSERT_EQ(key.setValue(name, registry::REG_SZ, registry::szBytes(value)), os::ERROR_SUCCESS_);
    setUserExePath(standIn());
    connect();
    // Only the host object is wanted from open(); its name and folder are replaced by web
    // addresses. The folder must not be empty, or the document would count as never saved.
    auto document = open("unused.docx");
    document->fullName = u"https://contoso.sharepoint.com/sites/Team/Shared Documents/Plans/q1.docx";
    document->folder = u"https://contoso.sharepoint.com/sites/Team/Shared Documents/Plans";
    boxes_->answers = {MB::IDYES};
    addin_.ButtonClicked();
    const auto record = waitForRecord();
    ASSERT_TRUE(record);
    // The namespace is replaced by the mount point and the rest, Plans/q1.docx, is kept. Argument
    // 2 follows the program and "/addin".
    EXPECT_EQ(record->args.at(2), (root() / "Team" / "Plans" / "q1.docx").string());
}

} // namespace
