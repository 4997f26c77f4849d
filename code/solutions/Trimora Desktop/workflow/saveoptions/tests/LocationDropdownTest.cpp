// The profile chooser's location list against settings in a sandboxed registry.
#include <gtest/gtest.h>

#include <vector>

#include "WorkflowFixture.h"
#include "workflow/saveoptions/LocationDropdownController.h"

namespace {

// Plays both the list and the folder picker, recording what the controller does and giving the
// answers a test has set.
struct RecordingLocationView : ILocationDropdownView, IDirectoryChooserView {
    void addEntry(const std::u16string& text) override { entries.push_back(text); }
    void clear() override { entries.clear(); }
    void select(int entry) override { selected = entry; }
    bool askRemoveMissingFolder(const std::u16string& folder) override {
        // The questions are kept, so a test can tell that none was asked.
        asked.push_back(folder);
        return removeAnswer;
    }
    std::u16string pickFolder(const std::u16string& start) override {
        // Keeps the start folder of each pick; an empty picked stands for a cancel.
        pickStarts.push_back(start);
        return picked;
    }

    std::vector<std::u16string> entries, asked, pickStarts;
    // -1 is no entry of the list, so a test can tell that select() was called.
    int selected = -1;
    bool removeAnswer = false;
    std::u16string picked;
};

// Runs the controller on a settings object in memory; the tests look at that object and at the
// view, and save nothing.
class LocationDropdown : public WorkflowFixture {
protected:
    void SetUp() override {
        WorkflowFixture::SetUp();
        // The optionals are filled here because the base SetUp() has to run first. The controller
        // keeps a reference to the settings, so they come before it.
        settings.emplace(SettingsTypeShell, nullptr);
        controller.emplace(*settings, view, view);
    }
    // The full list expected for the given recent folders, with the two fixed entries around them.
    std::vector<std::u16string> listed(std::initializer_list<std::u16string> folders) const {
        std::vector<std::u16string> all{u"Same folder as original"};
        all.insert(all.end(), folders);
        all.push_back(u"Choose folder...");
        return all;
    }

    std::optional<PPSettings> settings;
    RecordingLocationView view;
    std::optional<LocationDropdownController> controller;
};

// /new is only the batch directory at first; refresh() has to add it to the recent folders before
// it can be listed.
TEST_F(LocationDropdown, FolderOfTheSettingsIsListedAtTheFrontAndSelected) {
    settings->getFolderMRUList()->add(u"/old");
    settings->setBatchDirectory(u"/new");
    settings->setSingleFolder(true);
    controller->refresh();
    EXPECT_EQ(view.entries, listed({u"/new", u"/old"}));
    EXPECT_EQ(view.selected, 1);

    // Beside the originals: the same list, the first entry selected.
    settings->setSingleFolder(false);
    controller->refresh();
    EXPECT_EQ(view.entries, listed({u"/new", u"/old"}));
    EXPECT_EQ(view.selected, 0);
}

// /b is added first and /a after it, so the list reads /a, /b and entry 2 is /b.
TEST_F(LocationDropdown, SelectionsChangeTheSettingsOnly) {
    settings->getFolderMRUList()->add(u"/b");
    settings->getFolderMRUList()->add(u"/a");
    controller->refresh();

    controller->onBrowseSelected(2);
    EXPECT_TRUE(settings->getSingleFolder());
    EXPECT_EQ(settings->getBatchDirectory(), u"/b");
    // Entry 0 clears the flag alone; the batch directory stays.
    controller->onBrowseSelected(0);
    EXPECT_FALSE(settings->getSingleFolder());
    EXPECT_EQ(settings->getBatchDirectory(), u"/b");  // kept for later

    // Choose folder...: starts in the batch folder; the picked one goes in front, selected.
    view.picked = u"/picked";
    // With two recent folders the picker is entry 3. The picked folder makes three, so below it is
    // entry 4.
    controller->onBrowseSelected(3);
    EXPECT_EQ(view.pickStarts, std::vector<std::u16string>{u"/b"});
    EXPECT_TRUE(settings->getSingleFolder());
    EXPECT_EQ(settings->getBatchDirectory(), u"/picked");
    EXPECT_EQ(view.entries, listed({u"/picked", u"/a", u"/b"}));
    EXPECT_EQ(view.selected, 1);

    // A cancelled pick changes nothing and shows the place again.
    view.picked.clear();
    controller->onBrowseSelected(4);
    EXPECT_EQ(settings->getBatchDirectory(), u"/picked");
    EXPECT_EQ(view.selected, 1);
    controller->onBrowseSelected(0);
    // The flag is off by now, so a cancel goes back to entry 0 although a batch directory is still
    // set.
    controller->onBrowseSelected(4);
    EXPECT_EQ(view.selected, 0);
    EXPECT_FALSE(settings->getSingleFolder());

    // With three folders the last entry is 4, so 9 and -1 both lie outside the list.
    controller->onBrowseSelected(9);  // no such entry
    controller->onBrowseSelected(-1);
    EXPECT_EQ(settings->getBatchDirectory(), u"/picked");
}

// Goes through the outcomes of validateFolder() in turn: flag off, folder present, folder missing
// and kept, folder missing and removed.
TEST_F(LocationDropdown, FolderThatIsGoneKeepsTheChooserOpen) {
    EXPECT_TRUE(controller->validateFolder());  // beside the originals

    const std::u16string existing = tempFolder();
    settings->setSingleFolder(true);
    settings->setBatchDirectory(existing);
    EXPECT_TRUE(controller->validateFolder());
    EXPECT_TRUE(view.asked.empty());

    // A path below the temporary folder that the test does not create.
    const std::u16string gone = existing + u"/gone";
    settings->setBatchDirectory(gone);
    settings->getFolderMRUList()->add(gone);
    // removeAnswer is still false, so the question is asked and the folder stays.
    EXPECT_FALSE(controller->validateFolder());
    EXPECT_EQ(view.asked, std::vector<std::u16string>{gone});
    EXPECT_EQ(settings->getBatchDirectory(), gone);  // No: nothing changes

    view.removeAnswer = true;
    // Removal still returns false; only the last call, with the flag off, returns true.
    EXPECT_FALSE(controller->validateFolder());
    EXPECT_FALSE(settings->getSingleFolder());
    EXPECT_EQ(settings->getBatchDirectory(), u"");
    EXPECT_TRUE(settings->getFolderMRUList()->getFolders().empty());
    // Just the two fixed entries are left, which shows that the view was filled again after the
    // removal.
    EXPECT_EQ(view.entries, listed({}));
    EXPECT_EQ(view.selected, 0);
    EXPECT_TRUE(controller->validateFolder());
}

} // namespace
