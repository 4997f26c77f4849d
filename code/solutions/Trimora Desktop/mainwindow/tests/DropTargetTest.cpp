/*
 * Checks the drop target against real files in the fixture's work folder, with one fake standing
 * in for both the owner and the listener. The first test covers what a drag accepts, the second
 * what a drop hands over, and the last a very long path.
 */
#include <gtest/gtest.h>

#include "WorkflowFixture.h"
#include "mainwindow/CTRMDropTarget.h"
#include "services/fakes/FakeDesktopServices.h"

namespace {

using Paths = std::vector<std::u16string>;

// Records calls instead of acting on them, so a test can check both the paths and the order of the
// events.
struct Window : IDropTargetOwner, IDragDropListener {
    WindowHandle windowHandle() const override { return 7; }
    int fileCount() const override { return files; }
    void addDroppedFiles(const Paths& paths, bool hasSubfolders) override {
        added.push_back(paths);
        subfolders = hasSubfolders;
    }
    void dragEntered(bool accepted) override { events.push_back(accepted ? "enter+" : "enter-"); }
    void dragEnded() override { events.push_back("end"); }

    int files = 0;
    std::vector<Paths> added;
    bool subfolders = false;
    std::vector<std::string> events;
};

class DropTargetTest : public WorkflowFixture {
protected:
    void SetUp() override {
        WorkflowFixture::SetUp();
        target.addListener(&window);
    }
    FakeDesktopServices services;
    // Declared before target, which borrows it: members are built in this order and destroyed in
    // reverse.
    Window window;
    CTRMDropTarget target{window};
};

TEST_F(DropTargetTest, ADragIsTakenWhenOnePathIsAFolderOrASupportedFile) {
    const std::u16string text = put("a/notes.txt"), deck = put("a/deck.PPTX");
    const std::u16string folder = wide(work.path() / "a");
    const struct {
        Paths paths;
        bool accepted;
    } cases[] = {{{text}, false}, {{text, deck}, true}, {{folder}, true}, {{}, false},
                 {{wide(work.path() / "missing.pptx")}, true}}; // the workflow drops what is gone
    for (const auto& c : cases)
        EXPECT_EQ(target.onDragOver(&c.paths), c.accepted) << (c.paths.empty() ? "none" : "some");
    EXPECT_FALSE(target.onDragOver(nullptr)); // no files in the data

    // The deck alone was acceptable above, so the refusal now comes from the full list.
    window.files = 10000;
    const Paths one{deck};
    EXPECT_FALSE(target.onDragEnter(&one));
    // onDragOver tells the listeners nothing, so the checks above left no events behind.
    EXPECT_EQ(window.events, std::vector<std::string>{"enter-"});
}

TEST_F(DropTargetTest, ADropHandsOverEveryPathWithFoldersOpenedOneLevel) {
    const std::u16string text = put("notes.txt");
    const std::u16string inner = put("docs/a.docx");
    const std::u16string other = put("docs/b.pdf");
    put("docs/sub/deep.pptx");
    put("flat/c.png");
    const Paths dropped{text, wide(work.path() / "docs"), wide(work.path() / "flat")};
    EXPECT_TRUE(target.onDragEnter(&dropped));
    EXPECT_TRUE(target.onDrop(&dropped));
    EXPECT_EQ(window.events, (std::vector<std::string>{"enter+", "end"}));
    ASSERT_EQ(window.added.size(), 1u);
    Paths got = window.added.front();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], text); // unsupported paths too: the workflow keeps what it allows
    EXPECT_EQ(got[3], wide(work.path() / "flat/c.png"));
    // Only the two files from docs are sorted, since their order within the folder is not relied
    // on. The outer two must already stand where their dropped paths stood.
    std::sort(got.begin() + 1, got.end() - 1);
    EXPECT_EQ(got[1], inner);
    EXPECT_EQ(got[2], other);
    EXPECT_TRUE(window.subfolders); // a later folder without subfolders does not clear it

    EXPECT_FALSE(target.onDrop(nullptr));
    EXPECT_EQ(window.added.size(), 1u);
}

TEST_F(DropTargetTest, LongPathsArriveWhole) {
    // The relative part alone has 200 + 1 + 120 + 4 = 325 characters, beyond the classic Windows
    // limit of 260, while each single name stays below 255.
    const std::string name = std::string(200, 'd') + "/" + std::string(120, 'e') + ".pdf";
    const std::u16string path = put(name);
    const Paths dropped{path};
    EXPECT_TRUE(target.onDrop(&dropped));
    EXPECT_EQ(window.added.front(), dropped);
}

} // namespace
