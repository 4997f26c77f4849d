#include <cerrno>

#include "LaunchTest.h"
#include "extension/CExtension.h"
#include "platform/os/FaultInjection.h"
#include "platform/os/Text.h"
#include "platform/registry/RegistryTypes.h"
#include "settings/constants/ExtensionTable.h"

namespace {

namespace fs = std::filesystem;

// Text that cannot be converted becomes "<bad>", so a comparison fails visibly instead of stopping
// the test.
std::string utf8(const std::u16string& text) {
    return os::utf16ToUtf8(text).value_or("<bad>");
}
std::u16string wide(const fs::path& path) {
    return os::utf8ToUtf16Lenient(path.string());
}

// Keeps each warning as "caption: text", so one string checks both.
struct RecordingWarningBox : IWarningBox {
    void showWarning(const std::u16string& text, const std::u16string& caption) override {
        shown.push_back(utf8(caption) + ": " + utf8(text));
    }
    std::vector<std::string> shown;
};

// The menu as text: one line per item, popups' items indented.
void describe(const ContextMenu& menu, const std::string& indent, std::vector<std::string>& lines) {
    for (const auto& item : menu.items()) {
        const std::string id = std::to_string(item.id);
        switch (item.kind) {
        case ContextMenu::Kind::Separator:
            lines.push_back(indent + id + " ----");
            break;
        case ContextMenu::Kind::Command:
            lines.push_back(indent + id + " " + utf8(item.caption));
            break;
        case ContextMenu::Kind::Popup:
            lines.push_back(indent + id + " " + utf8(item.caption) + " [" + item.iconName + "]");
            // Two more spaces for each level show which popup an item belongs to.
            describe(*item.popup, indent + "  ", lines);
            break;
        }
    }
}

std::vector<std::string> describe(const ContextMenu& menu) {
    std::vector<std::string> lines;
    describe(menu, "", lines);
    return lines;
}

// The host's knowledge of file types, in memory: the program's extensions.
struct ByExtension : ISupportedFileRule {
    // Judges by name only, so the tests need not create the files they select.
    bool isSupportedFile(const std::u16string& path) const override { return isSupportedExtension(path); }
};

// Holds a fresh extension, type rule and warning box for each test, on top of the launch helpers
// of LaunchTest.
class ExtensionTest : public LaunchTest {
protected:
    // A menu as a host has it before the extension adds its items.
    static ContextMenu hostMenu() {
        ContextMenu menu;
        // Appends at the current size, giving ids 1 to 4, well below the 100 that most tests use
        // as the first id.
        for (unsigned id = 1; id <= 4; ++id)
            menu.insertCommand(menu.items().size(), id,
                               u"host " + os::utf8ToUtf16Lenient(std::to_string(id)));
        return menu;
    }

    // Declared before extension_, which keeps a reference to it: members are built in this order
    // and destroyed in reverse.
    ByExtension types_;
    CExtension extension_{types_};
    RecordingWarningBox box_;
};

TEST_F(ExtensionTest, ASupportedFileGetsTheOptimisePopupBetweenSeparators) {
    // One supported file is enough for the optimise popup, even beside a .txt; the upper-case
    // extension checks that case is ignored.
    ASSERT_EQ(extension_.Initialize({wide(root() / "REPORT.PDF"), wide(root() / "notes.txt")}), os::S_OK);
    ContextMenu menu = hostMenu();
    // Ten ids: the popup 100, its seven commands 101 to 107 and the separators 108 and 109. The
    // separators are numbered last, so 108 stands above 100 in the expected text.
    EXPECT_EQ(extension_.QueryContextMenu(menu, 2, 100), 10);
    const std::vector<std::string> expected{
        "1 host 1",
        "2 host 2",
        "108 ----",
        "100 T&rimora [trimora]",
        "  101 &Create optimized copy",
        "  102 &Back up and replace original",
        "  103 &Replace original",
        "  104 Optimize and &zip",
        "  105 Optimize and &email",
        "  106 Optimize and e&mail (zipped)",
        "  107 Add to T&rimora",
        "109 ----",
        "3 host 3",
        "4 host 4",
    };
    EXPECT_EQ(describe(menu), expected);
}

TEST_F(ExtensionTest, UnsupportedFilesGetTheZipPopup) {
    fs::create_directories(root() / "docs");
    trmtest::writeFile(root() / "docs/a.txt", "x");
    // One file exists and the other does not, which covers both ways a path can count as a file.
    ASSERT_EQ(extension_.Initialize({wide(root() / "docs/a.txt"), wide(root() / "docs/missing.csv")}),
              os::S_OK);
    ContextMenu menu;
    // Five ids from 1: the popup, two commands and two separators.
    EXPECT_EQ(extension_.QueryContextMenu(menu, 0, 1), 5);
    const std::vector<std::string> expected{"4 ----", "1 T&rimora [trimora]", "  2 Send to &zip file...",
                                            "  3 Send to m&ail recipient (zipped)", "5 ----"};
    EXPECT_EQ(describe(menu), expected);
    // "zip" has id 2 and the first id is 1, so its offset is 1. "copies" belongs to the hidden
    // popup and was never recorded.
    EXPECT_EQ(extension_.verbOffsetOf("zip"), 1u);
    EXPECT_EQ(extension_.verbOffsetOf("copies"), std::nullopt);
}

TEST_F(ExtensionTest, AddsNothingForAFolderAnUnreadableStatusOrAFailedInsertion) {
    fs::create_directories(root() / "folder");
    ContextMenu menu = hostMenu();
    // The supported file comes first, so the folder must be found later in the selection.
    ASSERT_EQ(extension_.Initialize({wide(root() / "a.pdf"), wide(root() / "folder")}), os::S_OK);
    EXPECT_EQ(extension_.QueryContextMenu(menu, 0, 100), 0);

    ASSERT_EQ(extension_.Initialize({wide(root() / "a.pdf")}), os::S_OK);
    // Access denied is not one of the two not-found errors, so the path cannot pass as a missing
    // file.
    os::injectFault(os::FaultPoint::Stat, EACCES);
    EXPECT_EQ(extension_.QueryContextMenu(menu, 0, 100), 0);
    // Cleared so that the last query gets past the status check and reaches the insertion.
    os::clearFaults();
    // Both refusals came before any insertion, so the menu still equals a fresh host menu.
    EXPECT_EQ(describe(menu), describe(hostMenu()));

    // The menu has four items, so 4 would be the last valid position; the popup's insertion fails
    // at 5.
    EXPECT_EQ(extension_.QueryContextMenu(menu, 5, 100), 0); // beyond the host's menu
}

TEST_F(ExtensionTest, EachOffsetRunsItsCommandOnTheWholeSelection) {
    // A space, upper case and a non-ASCII letter check that names reach the list file unchanged.
    // The unsupported .txt must be passed on too.
    const std::vector<std::u16string> selection{wide(root() / "Q3 Report.PDF"),
                                                wide(root() / "\u00fcbersicht.txt")};
    ASSERT_EQ(extension_.Initialize(selection), os::S_OK);
    ContextMenu menu;
    ASSERT_EQ(extension_.QueryContextMenu(menu, 0, 100), 10);
    // Shuffled menu order, to see the verb map; "Add to Trimora" has no switch.
    const std::pair<unsigned, const char*> cases[] = {{1, "/shelloptcopies"},
                                                      {4, "/shelloptzip"},
                                                      {2, "/shelloptbackupreplace"},
                                                      {5, "/shelloptemail"},
                                                      {3, "/shelloptreplaceoriginals"},
                                                      {6, "/shelloptzip+email"},
                                                      {7, nullptr}};
    for (const auto& [offset, commandSwitch] : cases) {
        SCOPED_TRACE(offset);
        const std::string program = standIn();
        setUserExePath(program);
        ASSERT_EQ(extension_.InvokeCommand(offset, box_), os::S_OK);
        // The launch does not wait for the program, so the test has to wait for its record.
        const auto record = waitForRecord();
        ASSERT_TRUE(record);
        ASSERT_GE(record->args.size(), 3u);
        EXPECT_EQ(fs::path(record->args[2]).parent_path(), tempFolder());
        // The list file's name is not known beforehand, so it is taken from the record once its
        // folder has been checked. For offset 7 the expected arguments end there, as no switch
        // follows.
        std::vector<std::string> expected{program, "/files", record->args[2]};
        if (commandSwitch)
            expected.push_back(commandSwitch);
        EXPECT_EQ(record->args, expected);
        ASSERT_TRUE(record->list);
        EXPECT_EQ(listLines(*record->list),
                  (std::vector<std::string>{utf8(selection[0]), utf8(selection[1])}));
    }
    EXPECT_TRUE(box_.shown.empty());
    EXPECT_TRUE(tempFiles().empty());                               // the stand-in took each list file away
    EXPECT_EQ(extension_.InvokeCommand(0, box_), os::E_INVALIDARG); // the popup itself
    // Offset 8 belongs to the first separator, which has an id but no command.
    EXPECT_EQ(extension_.InvokeCommand(8, box_), os::E_INVALIDARG);
}

// Covers two failures: no program found, before a list file is written, and a program that does
// not start, after which the written file must be deleted.
TEST_F(ExtensionTest, AFailedLaunchWarnsAndLeavesNoListFile) {
    ASSERT_EQ(extension_.Initialize({u"/home/u/a.pdf"}), os::S_OK);
    ContextMenu menu;
    ASSERT_EQ(extension_.QueryContextMenu(menu, 0, 100), 10);
    const std::string warning =
        "Trimora: Unable to launch Trimora.\nPlease make sure Trimora is properly installed.";

    setExePathValue(false, registry::REG_SZ, ""); // not installed: an empty per-user value decides
    // The explicit length keeps the zero bytes; without it the string would end after the slash.
    setExePathValue(true, registry::REG_SZ, std::string("/\0\0\0", 4));
    EXPECT_EQ(extension_.InvokeCommand(1, box_), os::S_OK);
    setUserExePath((root() / "gone/Trimora").string()); // installed, but cannot start
    EXPECT_EQ(extension_.InvokeCommand(7, box_), os::S_OK);
    // The caption reads "Trimora" although the popup's text is "T&rimora", because the access key
    // is removed. Both failures give the same warning.
    EXPECT_EQ(box_.shown, (std::vector<std::string>{warning, warning}));
    EXPECT_TRUE(tempFiles().empty());
}

TEST_F(ExtensionTest, InitializeKeepsTheSelectionOnBadInput) {
    ASSERT_EQ(extension_.Initialize({u"/a/first.pdf"}), os::S_OK);
    EXPECT_EQ(extension_.Initialize({}), os::E_INVALIDARG); // the earlier selection stays
    ContextMenu menu;
    // This menu serves the whole test: verbs_ holds commands, not paths, so a later Initialize
    // changes what offset 7 runs on without a new query.
    ASSERT_EQ(extension_.QueryContextMenu(menu, 0, 1), 10);
    setUserExePath(standIn());
    ASSERT_EQ(extension_.InvokeCommand(7, box_), os::S_OK);
    auto record = waitForRecord();
    ASSERT_TRUE(record && record->list);
    EXPECT_EQ(listLines(*record->list), std::vector<std::string>{"/a/first.pdf"});

    // The empty second path stops the loop after "/a/b.pdf" was stored, so neither "/a/first.pdf"
    // nor "/a/c.pdf" may appear in the list below.
    EXPECT_EQ(extension_.Initialize({u"/a/b.pdf", u"", u"/a/c.pdf"}), os::E_INVALIDARG); // names before stay
    setUserExePath(standIn());
    ASSERT_EQ(extension_.InvokeCommand(7, box_), os::S_OK);
    record = waitForRecord();
    ASSERT_TRUE(record && record->list);
    EXPECT_EQ(listLines(*record->list), std::vector<std::string>{"/a/b.pdf"});
}

} // namespace
