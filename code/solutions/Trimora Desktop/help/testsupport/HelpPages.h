// The help pages as tests read them: the English pages that the tests' own programs find (the
// build tree's copy), read by Python's HTML parser (help_pages.py), independent of the program.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "help/HelpTopics.h"
#include "services/fakes/FakeDesktopServices.h"

std::filesystem::path englishHelpFolder();

// The ids and names of the page's elements: the anchors a topic may name.
std::set<std::string> helpAnchors(const std::filesystem::path& page);

// The topic ("Page.html#anchor", as the program names it) names a page of the English help and an
// anchor in it.
::testing::AssertionResult isHelpTopic(std::u16string_view topic);

// The footer of a question links to the topic, and the topic is one of the English help.
::testing::AssertionResult footerLinksToHelpTopic(std::u16string_view footer, std::u16string_view topic);

// A help request shows the topic: the topic's page of the English help, at its anchor.
::testing::AssertionResult showsHelpTopic(const RecordingHelpViewer::Call& call, std::u16string_view topic);

// The faults that help_pages.py finds in a language folder, with a page and anchor for each of the
// program's topics: empty when there are none.
std::string helpPageFaults(const std::filesystem::path& folder);
