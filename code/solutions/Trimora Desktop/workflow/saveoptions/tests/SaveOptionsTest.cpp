// The main window's save options against settings in a sandboxed registry.
#include <gtest/gtest.h>

#include "WorkflowFixture.h"
#include "settings/object/PPSettings.h"
#include "workflow/saveoptions/FileSaveOptions.h"

namespace {

// Stands in for the main window: it keeps the last value of each call and the location texts in
// the order they were added.
struct RecordingSaveView : IFileSaveOptionView {
    std::u16string pickFolder(const std::u16string& start) override {
        pickStarts.push_back(start);
        return picked;
    }
    void setSaveSelection(int index) override { saveSelection = index; }
    void setLocationSelection(int entry) override { locationSelection = entry; }
    void clearLocations() override { locations.clear(); }
    void addLocation(const std::u16string& text) override { locations.push_back(text); }
    void showLocations(bool show) override { shown = show; }
    void setLocationLabel(const std::u16string& text) override { label = text; }

    std::vector<std::u16string> locations, pickStarts;
    // Starts as "unset", so that a label set to empty can be told from one that was not set.
    std::u16string picked, label = u"unset";
    // -1 is no entry, so a selection that was made shows up.
    int saveSelection = -1, locationSelection = -1;
    bool shown = false;
};

// Runs the real options on stored settings. Tests write with store(), act through an option, then
// check both the view and a fresh read by stored().
class SaveOptions : public WorkflowFixture {
protected:
    void SetUp() override {
        WorkflowFixture::SetUp();
        // The options keep a reference to view, which is declared before them and so is destroyed
        // after them.
        options = makeFileSaveOptions(context, view);
    }
    // Built anew from the context on each call, so a test sees what was saved and not an object
    // still in memory.
    PPSettings stored() const { return PPSettings(context); }
    // The batch directory is not put among the recent folders here, so a test can store one that
    // is missing from them.
    void store(int mode, bool single, const std::u16string& batch, std::initializer_list<std::u16string> recent) {
        PPSettings s(context);
        s.setOutputFinalizationMode(mode);
        s.setSingleFolder(single);
        s.setBatchDirectory(batch);
        // add() puts a folder in front, so adding them backwards leaves the list in the order
        // written: {"/a", "/b"} ends with /a first.
        for (auto it = std::rbegin(recent); it != std::rend(recent); ++it)
            s.getFolderMRUList()->add(*it);
        s.save();
    }
    // As the main window starts: the first current option is shown.
    IFileSaveOption& selectCurrent() {
        // Same search as showStoredSaveOption(), but it returns the option for the test to use and
        // throws when no mode matches.
        for (auto& option : options)
            if (option->isCurrent()) {
                option->select(true);
                return *option;
            }
        throw std::logic_error("no current option");
    }
    static std::vector<std::u16string> listed(std::initializer_list<std::u16string> folders) {
        std::vector<std::u16string> all{u"Same folder as original"};
        all.insert(all.end(), folders);
        all.push_back(u"Choose folder...");
        return all;
    }

    SettingsContext context{SettingsTypeDesktop, nullptr};
    RecordingSaveView view;
    std::vector<std::unique_ptr<IFileSaveOption>> options;
};

} // namespace

// A single folder is stored and on, yet this mode must not show it.
TEST_F(SaveOptions, ReplaceOriginalShowsNoLocation) {
    store(2, true, u"/b", {u"/b"});
    selectCurrent();
    EXPECT_EQ(view.saveSelection, 2);
    EXPECT_EQ(view.label, u"");
    EXPECT_TRUE(view.locations.empty());
    EXPECT_FALSE(view.shown);
}

// Starts in mode 2, so both choices below are real changes: options[1] writes mode 0 and
// options[0] writes mode 1.
TEST_F(SaveOptions, ChoosingAnOptionWritesItsModeAndShowsItsLocations) {
    store(2, true, u"/new", {u"/a", u"/b"});
    options[1]->select(false);
    EXPECT_EQ(stored().getOutputFinalizationMode(), 0);
    EXPECT_EQ(view.label, u"&Create backup in:");
    EXPECT_TRUE(view.shown);
    // A folder set elsewhere is put at the front of the recent ones and shown selected.
    EXPECT_EQ(view.locations, listed({u"/new", u"/a", u"/b"}));
    // /new is at position 0 of the recent folders, hence entry 1.
    EXPECT_EQ(view.locationSelection, 1);
    options[0]->select(false);
    EXPECT_EQ(stored().getOutputFinalizationMode(), 1);
    EXPECT_EQ(view.label, u"&Create copy in:");
    EXPECT_TRUE(options[0]->isCurrent());
    EXPECT_FALSE(options[1]->isCurrent());
}

// The list is /a, /b, so entry 1 is /a and entry 2 is /b.
TEST_F(SaveOptions, SameFolderKeepsTheFolderAndARecentOneIsSelectedAgain) {
    store(1, true, u"/a", {u"/a", u"/b"});
    IFileSaveOption& option = selectCurrent();
    EXPECT_EQ(view.saveSelection, 0);
    EXPECT_EQ(view.locationSelection, 1);
    // Turns the single folder off; /a has to stay stored.
    option.locationSelected(0);
    EXPECT_FALSE(stored().getSingleFolder());
    EXPECT_EQ(stored().getBatchDirectory(), u"/a");
    EXPECT_EQ(view.locationSelection, 0);
    option.locationSelected(2);
    EXPECT_TRUE(stored().getSingleFolder());
    EXPECT_EQ(stored().getBatchDirectory(), u"/b");
    EXPECT_EQ(view.locationSelection, 2);
    // Choosing listed places must not open the picker.
    EXPECT_TRUE(view.pickStarts.empty());
}

TEST_F(SaveOptions, BrowsingPutsTheFolderFirstAndCancelChangesNothing) {
    store(0, true, u"/1", {u"/1", u"/2", u"/3", u"/4", u"/5"});
    IFileSaveOption& option = selectCurrent();
    view.picked = u"/new";
    // Five recent folders take entries 1 to 5, so 6 is the picker.
    option.locationSelected(6);
    EXPECT_EQ(view.pickStarts, std::vector<std::u16string>{u"/1"});
    EXPECT_EQ(stored().getBatchDirectory(), u"/new");
    EXPECT_TRUE(stored().getSingleFolder());
    EXPECT_EQ(stored().getOutputFinalizationMode(), 0);
    // Five folders are expected again: /new goes in front and /5 drops off the end.
    EXPECT_EQ(view.locations, listed({u"/new", u"/1", u"/2", u"/3", u"/4"}));
    EXPECT_EQ(view.locationSelection, 1);

    option.locationSelected(0);
    view.picked.clear();
    // Entry 0 was just selected, so the value is reset; a 0 afterwards proves that the cancel
    // selected it again.
    view.locationSelection = -1;
    option.locationSelected(6);
    EXPECT_EQ(stored().getBatchDirectory(), u"/new");
    EXPECT_FALSE(stored().getSingleFolder());
    EXPECT_EQ(view.locationSelection, 0); // the place before, shown again
}

// With no batch directory the selected position is -1, so the picker has to start in the documents
// folder.
TEST_F(SaveOptions, BrowsingStartsInDocumentsAndStaysInItsContext) {
    store(1, false, u"", {});
    IFileSaveOption& option = selectCurrent();
    EXPECT_EQ(view.locations, listed({}));
    option.chooseFolder();  // cancelled
    EXPECT_EQ(view.pickStarts, std::vector<std::u16string>{os::documentsFolder()});
    EXPECT_EQ(view.locations, listed({}));
    EXPECT_FALSE(stored().getSingleFolder());

    view.picked = u"/desk";
    // Picking also turns the single folder on, so the new folder shows as entry 1 though the flag
    // was stored as off.
    option.chooseFolder();
    EXPECT_EQ(view.locations, listed({u"/desk"}));
    EXPECT_EQ(view.locationSelection, 1);
    // The Explorer actions keep their own place and mode.
    PPSettings shell(SettingsContext{SettingsTypeShell, nullptr});
    // The pick was saved under the desktop context, so the shell context must still have no
    // folder.
    EXPECT_EQ(shell.getBatchDirectory(), u"");
    EXPECT_TRUE(shell.getFolderMRUList()->getFolders().empty());
}
