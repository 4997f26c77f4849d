/*
 * Lets tests check topics, links and recorded help calls against the real English pages. The
 * folder is found with the program's own programDataFolder, starting from the running test
 * program, while anchors and page faults come from a Python script run as a separate process. The
 * link and call checks first compare what they were given with the topic, then end in isHelpTopic,
 * so a match with a topic that has no page still fails.
 */
#include "HelpPages.h"

#include <sstream>
#include <vector>

#include "TestSupport.h"
#include "help/HelpTopics.h"
#include "platform/os/Files.h"
#include "utils/PathUtils.h"
#include "utils/TextConversion.h"

std::filesystem::path englishHelpFolder() {
    const std::u16string data = programDataFolder(qvutils::parent(os::programFile()));
    return std::filesystem::path(qvutils::toUTF8(buildHelpFilePath(data, u"en", {})));
}

std::set<std::string> helpAnchors(const std::filesystem::path& page) {
    const auto result = trmtest::run({trmtest::python(), TRM_HELP_PAGES_SCRIPT, "anchors", page.string()});
    std::set<std::string> anchors;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);)
        anchors.insert(line);
    return anchors;
}

::testing::AssertionResult isHelpTopic(std::u16string_view topic) {
    const HelpTopic split = splitHelpTopic(topic);
    const std::filesystem::path page = englishHelpFolder() / qvutils::toUTF8(split.page);
    if (!std::filesystem::is_regular_file(page))
        return ::testing::AssertionFailure() << "no page " << page;
    // The script runs only for a topic with an anchor; for the others it is enough that the page
    // exists.
    if (!split.anchor.empty() && !helpAnchors(page).contains(qvutils::toUTF8(split.anchor)))
        return ::testing::AssertionFailure() << page << " has no anchor " << qvutils::toUTF8(split.anchor);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult footerLinksToHelpTopic(std::u16string_view footer, std::u16string_view topic) {
    // The footers' links: <a href="TOPIC">text</a>, in either case.
    std::u16string lower(footer);
    // Changes ASCII letters one for one, so the length stays the same and a position found in the
    // copy is valid in the footer.
    for (char16_t& c : lower)
        c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    const auto open = lower.find(u"href=\"");
    // Six is the length of href=" with its quote. In <a href="Email.html"> open is 3 and close is
    // 19, so the link is the 10 characters from 9. Only the first link is read, and a missing link
    // or closing quote both end as npos.
    const auto close = open == std::u16string::npos ? open : footer.find(u'"', open + 6);
    if (close == std::u16string::npos)
        return ::testing::AssertionFailure() << "no link in " << qvutils::toUTF8(footer);
    const std::u16string_view href = footer.substr(open + 6, close - open - 6);
    // Compared in the footer's own spelling, since the lowered copy served only to find the link:
    // "email.html" does not match "Email.html".
    if (href != topic)
        return ::testing::AssertionFailure() << "the link leads to " << qvutils::toUTF8(href) << ", not " << qvutils::toUTF8(topic);
    return isHelpTopic(topic);
}

::testing::AssertionResult showsHelpTopic(const RecordingHelpViewer::Call& call, std::u16string_view topic) {
    const HelpTopic split = splitHelpTopic(topic);
    const std::filesystem::path expected = englishHelpFolder() / qvutils::toUTF8(split.page);
    if (std::filesystem::path(qvutils::toUTF8(call.page)) != expected || call.anchor != split.anchor)
        return ::testing::AssertionFailure() << "shown: " << qvutils::toUTF8(call.page) << " at \"" << qvutils::toUTF8(call.anchor)
                                             << "\", expected " << expected << " at \"" << qvutils::toUTF8(split.anchor) << "\"";
    return isHelpTopic(topic);
}

std::string helpPageFaults(const std::filesystem::path& folder) {
    std::vector<std::string> argv{trmtest::python(), TRM_HELP_PAGES_SCRIPT, "check", folder.string()};
    for (const std::u16string_view topic : kHelpTopics)
        argv.push_back(qvutils::toUTF8(topic));
    const auto result = trmtest::run(argv);
    // The exit status decides, and it is added to the text so that a failure without output still
    // gives a string that is not empty.
    return result.exitCode == 0 ? std::string() : result.output + " (exit status " + std::to_string(result.exitCode) + ")";
}
