/*
 * Checks the order of closing and the bookkeeping of runs with windows that log their name and end
 * their own run, which changes the list while closeAll() walks it.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "modal/OpenModalWindows.h"

namespace {

// A modal window whose close ends its run, as a real dialog's does.
struct Window : IRMAware {
    Window(std::string n, std::vector<std::string>& log) : name(std::move(n)), closed(log) {}
    void close() override {
        closed.push_back(name);
        run.reset();
    }
    std::string name;
    std::vector<std::string>& closed;
    std::unique_ptr<ModalRun> run;
};

TEST(OpenModalWindows, SessionEndClosesInnermostFirstAndRunsLeaveNoEntry) {
    std::vector<std::string> closed;
    Window owner("owner", closed), nested("nested", closed), again("again", closed);
    owner.run = std::make_unique<ModalRun>(&owner);
    again.run = std::make_unique<ModalRun>(&again);
    // The old run must end before the next is made: assigning over it would register the new run
    // first, and the old one's destructor would then remove both entries.
    again.run.reset();
    again.run = std::make_unique<ModalRun>(&again);  // run twice
    again.run.reset();
    nested.run = std::make_unique<ModalRun>(&nested);
    EXPECT_EQ(OpenModalWindows::list(), (std::vector<IRMAware*>{&owner, &nested}));

    OpenModalWindows::closeAll();
    EXPECT_EQ(closed, (std::vector<std::string>{"nested", "owner"}));
    EXPECT_TRUE(OpenModalWindows::list().empty());
}

} // namespace
