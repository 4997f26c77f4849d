// The command rules of the main window and the results dialog over a scripted window state.
#include "lists/CTrimoraCommandBarStateController.h"

#include <gtest/gtest.h>

#include "lists/CommandIds.h"

namespace {

// The defaults describe an empty list with nothing selected, so each case below names only what
// differs.
struct Window {
    int selected = 0, files = 0;
    bool allOptimized = false, enhanced = false;
};

// Answers the controller's questions from the scripted window. A single selection is derived from
// the same number as a selection, so the two answers cannot contradict each other; the desktop
// launch is fixed to true.
struct State : IUIStateInformation {
    explicit State(Window w) : window(w) {}
    bool hasSelection() const override { return window.selected > 0; }
    bool hasSingleSelection() const override { return window.selected == 1; }
    bool selectionAllOptimized() const override { return window.allOptimized; }
    int fileCount() const override { return window.files; }
    bool isOutlookEnhanced() const override { return window.enhanced; }
    bool isDesktopLaunch() const override { return true; }
    Window window;
};

// Runs one table of window states against the expected state of each command.
TEST(CommandStates, RulesOfTheListWindows) {
    struct Case {
        const char* name;
        Window window;
        bool add, remove, email, open, openOriginal;
    };
    // Opening takes exactly one row: an optimised one enables ID_OPEN, another one
    // ID_OPEN_ORIGINAL. With 10000 files adding is off while removing stays on, and enhanced
    // Outlook turns off both e-mail and ID_OPEN.
    const Case cases[] = {
        {"empty list", {}, true, false, false, false, false},
        {"one optimised row", {.selected = 1, .files = 3, .allOptimized = true}, true, true, true, true, false},
        {"one other row", {.selected = 1, .files = 3}, true, true, true, false, true},
        {"two rows", {.selected = 2, .files = 3, .allOptimized = true}, true, true, true, false, false},
        {"full list", {.selected = 1, .files = 10000}, false, true, true, false, true},
        // While a run is under way its list stays as it was, every row it was started on listed.
        {"running list", {.selected = 40, .files = 40}, true, true, true, false, false},
        {"enhanced Outlook", {.selected = 1, .files = 3, .allOptimized = true, .enhanced = true}, true, true, false,
         false, false},
    };
    for (const Case& c : cases) {
        // Adds the case's name to a failure message, as the expectations below are shared by the
        // whole table.
        SCOPED_TRACE(c.name);
        const State state(c.window);
        const CTrimoraCommandBarStateController states(state);
        EXPECT_EQ(states.isEnabled(ID_ADD_FILES), c.add);
        // Files and folders follow one rule, so they share a column of the table.
        EXPECT_EQ(states.isEnabled(ID_ADD_FOLDERS), c.add);
        EXPECT_EQ(states.isEnabled(ID_REMOVE), c.remove);
        // Adding to a zip is expected to be enabled exactly when removing is.
        EXPECT_EQ(states.isEnabled(ID_ADD_TO_ZIP), c.remove);
        EXPECT_EQ(states.isEnabled(ID_SEND_BY_EMAIL), c.email);
        EXPECT_EQ(states.isEnabled(ID_OPEN), c.open);
        EXPECT_EQ(states.isEnabled(ID_OPEN_ORIGINAL), c.openOriginal);
        // Export has no column: it is expected to be enabled in each case, the empty list
        // included.
        EXPECT_TRUE(states.isEnabled(ID_EXPORT));
    }
}

} // namespace
