#include <filesystem>
#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

#include <QLineEdit>

#include "ScopedUserLanguages.h"
#include "FolderNotesClient.h"
#include "LaunchTest.h"
#include "WidgetTestSupport.h"
#include "services/fakes/FakeDesktopServices.h"
#include "TRMMenuAddin/addin/CTRMMenuAddinApp.h"
#include "TRMMenuAddin/addin/NotesSettings.h"
#include "TRMMenuAddin/addin/NotesStringTable.h"
#include "TRMMenuAddin/addin/TRMAddinExceptions.h"
#include "platform/os/Text.h"
#include "platform/registry/Key.h"
#include "platform/registry/ValueBytes.h"
#include "settings/constants/RegistryNames.h"

namespace fs = std::filesystem;

namespace {

const std::u16string kNotesKey = std::u16string(registryRootPath) + u"\\Notes";
// The line breaks belong to the texts and are compared with them.
const std::u16string kNoneOptimized = u"Trimora has reported an error. No\nattachments have been optimized.";
const std::u16string kSomeBroken = u"Trimora has reported an error. Some\nattachments may be broken.";

// Takes the place of the settings dialog. It notes how it was called, puts 7 into the settings
// object it is handed and returns 1 without showing a window, so a test can tell from a stored 7
// that the add-in saved what the page changed.
class RecordingSettingsPage : public IAttachmentSettingsPage {
public:
    int doModal(PPSettings& settings, std::shared_ptr<IProfileProvider>, bool hideZip) override {
        ++shown;
        hidZip = hideZip;
        settings.setOptimizeMinimumSize(minimumSize);
        return answer;
    }
    int shown = 0;
    bool hidZip = false;
    int answer = 1;
    std::int32_t minimumSize = 7;
};

class NotesAddinTest : public LaunchTest {
protected:
    void SetUp() override {
        LaunchTest::SetUp();
        client_ = std::make_unique<FolderNotesClient>(root() / "mail.nsf");
    }
    void TearDown() override {
        // The app was built with *client_ and page_, so it goes while both still exist and before
        // the base class clears up.
        app_.reset();
        LaunchTest::TearDown();
    }
    void load() {
        app_ = std::make_unique<CTRMMenuAddinApp>(*client_, page_, [](const std::u16string&) { return false; });
        // A failed ASSERT ends this helper, not the test that called it.
        ASSERT_TRUE(app_->InitInstance());
    }
    static void setPolicy(std::uint32_t policy) { setNotes(std::u16string(regValueAttachmentOptimization), policy); }
    static void setNotes(const std::u16string& name, std::uint32_t value) {
        registry::Key key;
        ASSERT_EQ(registry::Key::create(kNotesKey, key), os::ERROR_SUCCESS_);
        ASSERT_EQ(key.setValue(name, registry::REG_DWORD, registry::dwordBytes(value)), os::ERROR_SUCCESS_);
    }
    // "Optimization status", a boolean of one byte.
    static std::optional<std::uint32_t> savedStatus() {
        registry::Key key;
        std::uint32_t type = 0;
        std::string data;
        // A missing key, a missing value or data of another length than one byte gives nullopt.
        // Comparing with 0u or 1u therefore also proves that the value was written in the expected
        // form.
        if (registry::Key::open(registry::RootKey::CurrentUser, kNotesKey, true, key) != os::ERROR_SUCCESS_ ||
            key.queryValue(regValueOptimizationStatus, type, data) != os::ERROR_SUCCESS_ || data.size() != 1)
            return std::nullopt;
        return static_cast<std::uint32_t>(data[0]);
    }
    static std::string corpus(const std::string& name) { return trmtest::readFile(trmtest::corpusDir("office") / name); }
    std::uint32_t menu(std::uint16_t message, void* record) { return app_->ActionsMenuProc(message, record); }
    // Sends a menu command by its user code, which is the string id of the item (1000, 1003 or
    // 1004) and not its position. MenuDone is expected even for a code that belongs to no item.
    void choose(std::uint16_t code) {
        ActionsMenuCommandRecord command;
        command.userCode = code;
        EXPECT_EQ(menu(MenuCommand, &command), MenuDone);
    }

    // Members are destroyed in reverse order, so app_ stays last: it must not outlive the page and
    // the client it was given.
    std::unique_ptr<FolderNotesClient> client_;
    RecordingSettingsPage page_;
    std::unique_ptr<CTRMMenuAddinApp> app_;
};

TEST_F(NotesAddinTest, LoadRegistersTheHookAndUnloadRemovesIt) {
    // Any status but 0 makes the client refuse the hook, and InitInstance has to pass that on as
    // false.
    client_->registrationStatus = 0x0101;
    CTRMMenuAddinApp refused(*client_, page_, nullptr);
    EXPECT_FALSE(refused.InitInstance());
    client_->registrationStatus = 0;
    load();
    EXPECT_EQ(client_->hookEvent, INotesClient::kMailSendEvent);
    app_->ExitInstance();
    // The client drops its hook only when it gets back the handle it gave out, so this also shows
    // that the app kept the right one.
    EXPECT_FALSE(client_->hook);
}

TEST_F(NotesAddinTest, ActionsMenuItemsAndTheirCheckMarks) {
    load();
    const std::pair<std::uint16_t, std::string> items[] = {
        {1000, "&Trimora Settings..."}, {1003, "Enable Trimora"}, {1004, "Disable Trimora"}};
    for (std::uint16_t i = 0; i < 3; ++i) {
        ActionsMenuItemRecord record;
        record.baseId = 500;
        record.itemNumber = i;
        // Items 0 and 1 announce a further item; item 2 is the last and ends the list.
        EXPECT_EQ(menu(MenuSetUpItem, &record), i < 2 ? MenuMoreItems : MenuNoMoreItems);
        EXPECT_EQ(record.userCode, items[i].first);
        EXPECT_EQ(std::string(record.name), items[i].second);
    }
    // A translation longer than the name buffer is cut to fit it.
    client_->textSuffix = std::string(100, 'y');
    // The second record lies directly behind the first in memory. Its marker 0x7777 would change
    // if the long name were written past the end of the first record.
    ActionsMenuItemRecord longName[2];
    longName[0].itemNumber = 1;
    longName[1].baseId = 0x7777;
    menu(MenuSetUpItem, &longName[0]);
    // "Enable Trimora" has 14 characters and the suffix 100. Of these 114 the first 63 remain,
    // that is the text and 49 times y, followed by the terminating zero.
    EXPECT_EQ(std::string(longName[0].name), ("Enable Trimora" + client_->textSuffix).substr(0, 63));
    EXPECT_EQ(longName[1].baseId, 0x7777);
    client_->textSuffix.clear();
    // Positions run from 0 to 2, so 3 is one past the end: the record keeps code 0 and an empty
    // name.
    ActionsMenuItemRecord beyond;
    beyond.itemNumber = 3;
    EXPECT_EQ(menu(MenuSetUpItem, &beyond), MenuNoMoreItems);
    EXPECT_EQ(beyond.userCode, 0);
    EXPECT_EQ(beyond.name[0], '\0');
    EXPECT_EQ(menu(7, &beyond), MenuDone);

    ActionsMenuShowRecord show;
    show.menu = 77;
    // Indexing the map creates the entry, so menu 77 exists for the client before it is shown.
    client_->menus[77];
    EXPECT_EQ(menu(MenuAboutToShow, &show), MenuDone);
    // Command ids are the base id 500 from the loop above plus the item number: 500 is the
    // settings item, 501 Enable and 502 Disable. The check mark sits on the item that matches the
    // present state.
    EXPECT_TRUE(client_->menus[77].enabled[500] && client_->menus[77].enabled[501]);
    EXPECT_TRUE(client_->menus[77].checked[501]);
    EXPECT_FALSE(client_->menus[77].checked[502]);

    // Policy 0: either switch item flips the add-in and the choice is saved.
    choose(1003);
    EXPECT_FALSE(app_->enabled());
    EXPECT_EQ(savedStatus(), 0u);
    EXPECT_TRUE(client_->menus[77].checked[502]);
    // 1001 is the code of no item, so the state stays off.
    choose(1001);
    EXPECT_FALSE(app_->enabled());
    // A menu that no longer exists is not touched.
    client_->menus.erase(77);
    // The add-in is off here, so even the Disable code turns it on, and the new state is saved as
    // 1.
    choose(1004);
    EXPECT_TRUE(app_->enabled());
    EXPECT_EQ(savedStatus(), 1u);
    // count() is used because indexing the map would itself create the entry whose absence is
    // checked.
    EXPECT_EQ(client_->menus.count(77), 0u);

    choose(1000);
    EXPECT_EQ(page_.shown, 1);
    EXPECT_TRUE(page_.hidZip);
    // The 7 that the page put into its settings object is read back from the stored profile, not
    // from that object.
    EXPECT_EQ(readNotesSettings(loadAttachmentProfiles())->getOptimizeMinimumSize(), 7u);
}

// A German user's Actions menu: the texts of the German table, English where it has none yet.
TEST_F(NotesAddinTest, ActionsMenuItemsInTheUsersLanguage) {
    // Set before load(), so that the German texts are already in force when the app is created and
    // asked for its items.
    const trmtest::ScopedUserLanguages german("LANG", "de_DE.UTF-8");
    load();
    std::vector<std::string> names;
    for (std::uint16_t i = 0; i < 3; ++i) {
        ActionsMenuItemRecord record;
        record.itemNumber = i;
        menu(MenuSetUpItem, &record);
        names.emplace_back(record.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"&Trimora-Einstellungen...", "Trimora aktivieren", "Trimora deaktivieren"}));
}

TEST_F(NotesAddinTest, SettingsItemOpensTheMailSettingsPageWithoutItsZipPart) {
    FakeDesktopServices services;
    // No page is passed, so the app opens its own settings page instead of the recording one.
    app_ = std::make_unique<CTRMMenuAddinApp>(*client_);
    ASSERT_TRUE(app_->InitInstance());
    bool zipHidden = false;
    // Has to be arranged before choose(1000), which does not return until the modal window is
    // closed. The callback looks at the zip controls while the window exists, enters 64 and
    // presses OK; the results are checked afterwards.
    whenModal([&](QWidget& window) {
        auto& page = static_cast<PageOutLookAttachment&>(window);
        zipHidden = page.control(IAttachmentSettingsView::kZipGroup)->isHidden() &&
                    page.control(IAttachmentSettingsView::kCheckAskFlatten)->isHidden();
        static_cast<QLineEdit*>(page.control(IAttachmentSettingsView::kMinEmailSize))->setText(u"64"_qs);
        page.pressOK();
    });
    choose(1000);
    EXPECT_TRUE(zipHidden);
    EXPECT_EQ(readNotesSettings(loadAttachmentProfiles())->getMinEmailSize(), 64);
}

// Under a policy a menu choice lasts until the next send. That send still runs, or does not run,
// by the present state, and only then is the state set from the policy again.
TEST_F(NotesAddinTest, PolicyDecidesAfterEachSend) {
    TRM_REQUIRE_CORPUS("office");
    setPolicy(AttachmentOptimizationAlwaysOn);
    load();
    EXPECT_TRUE(app_->enabled());
    choose(1004);
    EXPECT_FALSE(app_->enabled());
    // With nothing saved savedStatus() is nullopt, which also differs from 0.
    EXPECT_NE(savedStatus(), 0u) << "under a policy the switch is not saved";
    // A program that cannot start: trying would show a message.
    setUserExePath((root() / "missing").string());
    client_->addNote(1, u"ID1", {{u"big.docx", corpus("issue_51265_3.docx")}});
    client_->send(1);
    EXPECT_TRUE(client_->warnings.empty()) << "a switched-off add-in starts nothing";
    EXPECT_TRUE(app_->enabled());

    // The policy is applied after the send: switched on through the menu, the next send still runs.
    setPolicy(AttachmentOptimizationAlwaysOff);
    setUserExePath(standIn());
    client_->addNote(2, u"ID2", {{u"big.docx", corpus("issue_51265_3.docx")}});
    client_->send(2);
    EXPECT_TRUE(waitForRecord());
    EXPECT_FALSE(app_->enabled());
    // Switching on by hand holds for note 3 alone, after which the policy turns the add-in off
    // again.
    choose(1003);
    EXPECT_TRUE(app_->enabled());
    setUserExePath(standIn());
    client_->addNote(3, u"ID3", {{u"big.docx", corpus("issue_51265_3.docx")}});
    client_->send(3);
    EXPECT_TRUE(waitForRecord());
    EXPECT_FALSE(app_->enabled());
}

// The stand-in program halves the first listed file, as an optimisation would.
TEST_F(NotesAddinTest, SmallerResultReplacesEveryAttachmentInOrder) {
    TRM_REQUIRE_CORPUS("office");
    load();
    const trmtest::ScopedEnv halve("TRM_STANDIN_TRUNCATE", "1000");
    setUserExePath(standIn());
    const std::string docx = corpus("issue_51265_3.docx");
    const std::string pptx = corpus("45541_Footer.pptx");
    // Two attachments of one name: neither overwrites the other.
    auto note = client_->addNote(5, u"ID5", {{u"a.docx", docx}, {u"note.txt", std::string(300000, 'x')}, {u"a.docx", pptx}});
    EXPECT_TRUE(client_->send(5));
    const auto record = waitForRecord();
    ASSERT_TRUE(record);
    ASSERT_EQ(record->args.at(1), "/notes");
    // The client adds a new attachment after the others, so exchanging only the first would move
    // it to the end. The old order with one shortened file shows that all three were attached
    // again. The two a.docx entries must keep different contents, which fails if they were
    // detached to one path.
    const auto after = note->contents();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0].first, u"a.docx");
    EXPECT_EQ(after[0].second, docx.substr(0, 1000));
    EXPECT_EQ(after[1].second, std::string(300000, 'x'));
    EXPECT_EQ(after[2].first, u"a.docx");
    EXPECT_EQ(after[2].second, pptx);
    EXPECT_TRUE(client_->warnings.empty());
    // The client counts a session up at initialize() and down at term(), so 0 means that each one
    // opened was also ended.
    EXPECT_EQ(client_->sessionsOpen, 0);
    EXPECT_TRUE(fs::is_empty(tempFolder())) << "detached copies and the list are gone";

    // The client hands the same note over again: nothing happens.
    EXPECT_FALSE(client_->send(5));
    EXPECT_EQ(note->contents(), after);
}

TEST_F(NotesAddinTest, NothingWorthItOrNothingSmallerLeavesTheMail) {
    TRM_REQUIRE_CORPUS("office");
    load();
    // A program that cannot start: trying would show a message.
    setUserExePath((root() / "missing").string());
    client_->addNote(1, u"ID1", {});
    EXPECT_FALSE(client_->send(1));
    // One byte short of 200 KB (200 * 1024 = 204800), so the file is below the minimum size and no
    // program is started for it.
    client_->addNote(2, u"ID2", {{u"small.docx", std::string(204799, 'x')}});
    EXPECT_FALSE(client_->send(2));
    EXPECT_TRUE(client_->warnings.empty());
    setUserExePath(standIn());
    // Run, but nothing came back smaller.
    const std::string docx = corpus("issue_51265_3.docx");
    auto same = client_->addNote(3, u"ID3", {{u"same.docx", docx}});
    // TRM_STANDIN_TRUNCATE is not set here, so the program runs and leaves the file as it is. The
    // record proves the run, and the false answer proves that an equal size is not taken as an
    // improvement.
    EXPECT_FALSE(client_->send(3));
    EXPECT_TRUE(waitForRecord());
    EXPECT_EQ(same->contents()[0].second, docx);
    EXPECT_TRUE(client_->warnings.empty());
    EXPECT_TRUE(fs::is_empty(tempFolder()));
}

// The real desktop program behind the send: the picture comes back smaller under its own name,
// the text attachment stays as it was.
TEST_F(NotesAddinTest, SendThroughTheDesktopProgramReplacesWhatItMadeSmaller) {
    TRM_REQUIRE_CORPUS("images");
    load();
    useDesktopProgram(TRIMORA_PROGRAM);
    const std::string picture = trmtest::readFile(trmtest::corpusDir("images") / "Neddy_Flyer_ft_HeatherRyan.jpg");
    const std::string text(300000, 'x');
    auto note = client_->addNote(4, u"ID4", {{u"flyer.jpg", picture}, {u"note.txt", text}});
    // Nothing is simulated about the result here, so the test asks only for a smaller picture and
    // not for an exact size.
    EXPECT_TRUE(client_->send(4));
    const auto after = note->contents();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].first, u"flyer.jpg");
    EXPECT_LT(after[0].second.size(), picture.size());
    // A JPEG file begins with the bytes FF D8, so the smaller attachment is still a picture and
    // not an empty or foreign file.
    EXPECT_EQ(after[0].second.substr(0, 2), "\xff\xd8");
    EXPECT_EQ(after[1], std::make_pair(std::u16string(u"note.txt"), text));
    EXPECT_TRUE(client_->warnings.empty());
    EXPECT_TRUE(fs::is_empty(tempFolder()));
}

// Every failure of the processing has its own warning; the caption is a text of its own.
TEST(NotesAddinMessages, EachFailureShowsItsWarning) {
    struct Case {
        const char* what;
        std::function<void()> raise;
        std::u16string text;
    };
    const Case cases[] = {
        {"nothing changed", [] { throw TRMAddinNotOptimizedException(new StringErrorDetail(u"")); }, kNoneOptimized},
        {"some optimised", [] { throw TRMAddinSomeOptimizedException(new StringErrorDetail(u"")); },
         u"Trimora has reported an error. Some\nattachments may not be optimized."},
        {"disk quota", [] { throw TRMQuotaException(new StringErrorDetail(u"")); },
         u"Trimora has reported an error. Some\nattachments may not be optimized\nbecause this would excced the disk "
         u"quota."},
        {"replacing failed", [] { throw TRMAddinMismatchException(new StringErrorDetail(u"")); }, kSomeBroken},
        {"anything else", [] { throw std::runtime_error("other"); }, kSomeBroken},
    };
    for (const Case& c : cases) {
        try {
            c.raise();
        } catch (const std::exception& e) {
            // The exception is caught by reference and keeps its real type. Caught by value it
            // would be cut down to std::exception, and messageIdOf would answer IDS_SOME_BROKEN
            // for all of them.
            EXPECT_EQ(loadNotesString(messageIdOf(e)), c.text) << c.what;
        }
    }
    EXPECT_EQ(loadNotesString(IDS_MESSAGE_CAPTION), u"Trimora");
}

// Goes through three points of failure: starting the program, attaching the results and finding
// the note. After the first two the attachments must equal the originals in name, bytes and order.
TEST_F(NotesAddinTest, FailuresKeepEveryAttachmentAndSayWhat) {
    TRM_REQUIRE_CORPUS("office");
    load();
    const std::string docx = corpus("issue_51265_3.docx");
    const std::vector<std::pair<std::u16string, std::string>> mail{{u"a.docx", docx}, {u"b.docx", docx}};
    // No desktop program.
    setUserExePath((root() / "missing").string());
    auto note = client_->addNote(1, u"ID1", mail);
    EXPECT_FALSE(client_->send(1));
    EXPECT_EQ(note->contents(), mail);
    ASSERT_EQ(client_->warnings.size(), 1u);
    EXPECT_EQ(client_->warnings[0], std::make_pair(kNoneOptimized, std::u16string(u"Trimora")));
    EXPECT_TRUE(fs::is_empty(tempFolder()));

    // Attaching again fails after the first new one: the mail keeps its originals only.
    client_->warnings.clear();
    ::setenv("TRM_STANDIN_TRUNCATE", "1000", 1);
    setUserExePath(standIn());
    note = client_->addNote(2, u"ID2", mail);
    // The first createAttachment succeeds and lowers the counter to 0, and the second throws. At
    // that moment the note holds a new copy of a.docx besides the originals, which the add-in has
    // to take away again.
    note->failCreateAfter = 1;
    EXPECT_FALSE(client_->send(2));
    ::unsetenv("TRM_STANDIN_TRUNCATE");
    EXPECT_EQ(note->contents(), mail);
    ASSERT_EQ(client_->warnings.size(), 1u);
    EXPECT_EQ(client_->warnings[0].first, kSomeBroken);

    // A note the client's database does not hold.
    client_->warnings.clear();
    // The client names its database path for any handle, so 99 is noticed only when the note is
    // fetched. That error brings a second warning with the client's own text under the caption
    // "Debug".
    EXPECT_FALSE(client_->send(99));
    ASSERT_EQ(client_->warnings.size(), 2u);
    EXPECT_EQ(client_->warnings[1], std::make_pair(std::u16string(u"Note item not found"), std::u16string(u"Debug")));
    // The session must be ended on the failing path too.
    EXPECT_EQ(client_->sessionsOpen, 0);
}

}  // namespace
