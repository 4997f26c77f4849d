// The help the program ships: every topic it opens is a page with its anchor, the pages are whole
// and their links lead somewhere, the legal notices name every library the program links, and the
// desktop's opener is given the page at its topic as a file URL.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <vector>

#include <QUrl>

#include "HelpPages.h"
#include "TestSupport.h"
#include "help/HelpTopics.h"
#include "i18n/tablefile/TableFolders.h"
#include "platform/os/Files.h"
#include "services/linux/XdgHelpViewer.h"
#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "strings/DesktopStringResources.h"
#include "utils/TextConversion.h"

namespace {

class HelpPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        setStringResources(std::make_shared<DesktopStringResources>());
        DesktopServices installed = desktopServices();
        installed.help = std::make_shared<XdgHelpViewer>();
        setDesktopServices(installed);
    }
    // The page and anchor of the file URL the opener was given last.
    std::pair<std::filesystem::path, std::string> lastOpened() const {
        if (services.shell->opened.empty())
            return {};
        const QUrl url(QString::fromStdU16String(services.shell->opened.back()));
        EXPECT_TRUE(url.isLocalFile()) << url.toString().toStdString();
        return {url.toLocalFile().toStdString(), url.fragment().toStdString()};
    }

    FakeDesktopServices services;
};

TEST_F(HelpPagesTest, EveryTopicOpensItsPageAtItsAnchor) {
    std::vector<std::u16string_view> topics(std::begin(kHelpTopics), std::end(kHelpTopics));
    topics.push_back(u""); // the contents
    for (const auto topic : topics) {
        SCOPED_TRACE(qvutils::toUTF8(topic));
        services.shell->opened.clear();
        showHelpTopic(0x51, topic);
        ASSERT_EQ(services.shell->opened.size(), 1u);
        const auto [page, anchor] = lastOpened();
        const HelpTopic split = splitHelpTopic(topic);
        EXPECT_EQ(page, englishHelpFolder() / qvutils::toUTF8(split.page));
        EXPECT_EQ(anchor, qvutils::toUTF8(split.anchor));
        EXPECT_TRUE(isHelpTopic(topic));
    }
    // Blanks are escaped: the URL is one argument that every opener reads alike.
    showHelpTopic(0x51, kHelpTopicTroubleshooting);
    EXPECT_NE(services.shell->opened.back().find(u"/Reasons%20why%20files%20may%20not%20reduce.html#TroubleShootingTips"),
              std::u16string::npos);
    EXPECT_TRUE(services.taskDialogs->shown.empty());
}

TEST_F(HelpPagesTest, APageThatIsMissingOrDoesNotOpenIsReported) {
    trmtest::TempDir dir;
    showHelpTopic(0x51, makeResourceLocaleAccessor(), kHelpTopicResults, os::fromNativePath((dir / "bin").string()));
    EXPECT_TRUE(services.shell->opened.empty());
    ASSERT_EQ(services.taskDialogs->shown.size(), 1u);
    EXPECT_NE(services.taskDialogs->shown[0].content.find(u"The help file could not be opened"), std::u16string::npos);
    EXPECT_NE(services.taskDialogs->shown[0].content.find(u"/share/trimora/lang/en/Desktop Application.html"), std::u16string::npos);

    services.shell->answer = false; // no xdg-open
    showHelpTopic(0x51, kHelpTopicResults);
    ASSERT_EQ(services.taskDialogs->shown.size(), 2u);
    EXPECT_NE(services.taskDialogs->shown[1].content.find(u"it comes with the package xdg-utils"), std::u16string::npos);
}

// Every language the program speaks has the English pages, whole, with links that lead, and a page
// and anchor for each topic the program opens.
TEST_F(HelpPagesTest, EveryLanguageHasEveryPageWholeWithItsTopics) {
    const auto pages = [](const std::filesystem::path& folder) {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".html")
                names.insert(entry.path().filename());
        return names;
    };
    const std::filesystem::path english = englishHelpFolder();
    ASSERT_FALSE(pages(english).empty());
    EXPECT_EQ(helpPageFaults(english), "");
    for (const std::string_view code : i18n::kTranslatedLanguages) {
        SCOPED_TRACE(code);
        const std::filesystem::path folder = english.parent_path() / code;
        ASSERT_TRUE(std::filesystem::is_directory(folder));
        EXPECT_EQ(pages(folder), pages(english));
        EXPECT_EQ(helpPageFaults(folder), "");
    }
}

// Where the loader finds each library of the binary (ldd): file name -> path.
std::map<std::string, std::string> loadedLibraries(const char* binary) {
    std::map<std::string, std::string> paths;
    std::istringstream lines(trmtest::run({"ldd", binary}).output);
    for (std::string name, arrow, path; lines >> name;) {
        std::getline(lines, path);
        std::istringstream rest(path);
        rest >> arrow >> path;
        if (arrow == "=>")
            paths[name] = path; // "libz.so.1 => /lib/x86_64-linux-gnu/libz.so.1 (0x...)"
        else if (name.starts_with('/'))
            paths[std::filesystem::path(name).filename()] = name; // the loader: "/lib64/ld-linux-x86-64.so.2 (0x...)"
    }
    return paths;
}

// The Debian package that installs each file, asked of the package database once for all: it names
// a file by /lib or by /usr/lib, as its package has it, so both are asked.
std::map<std::string, std::string> owningPackages(const std::set<std::string>& paths) {
    std::vector<std::string> argv{"dpkg-query", "--search"};
    for (const std::string& path : paths) {
        argv.push_back(path);
        argv.push_back(path.starts_with("/usr/") ? path.substr(4) : "/usr" + path);
    }
    std::map<std::string, std::string> owners;
    std::istringstream lines(trmtest::run(argv).output);
    for (std::string line; std::getline(lines, line);) {
        const auto colon = line.find(": /"); // "libz1g:amd64: /lib/x86_64-linux-gnu/libz.so.1"
        if (colon == std::string::npos)
            continue; // a form no package names
        std::string file = line.substr(colon + 2);
        if (!paths.contains(file))
            file = file.starts_with("/usr/") ? file.substr(4) : "/usr" + file;
        owners[file] = line.substr(0, line.find(':'));
    }
    return owners;
}

// The libraries on the link lines of the program and of its PDF libraries, each by the Debian
// package that installs it: the notices point to that package's copyright file.
TEST_F(HelpPagesTest, TheLegalNoticesNameEveryLibraryTheProgramLinks) {
    const std::string notices = trmtest::readFile(englishHelpFolder() / "legal notices.html");
    std::set<std::string> paths;
    for (const char* binary : {TRIMORA_PROGRAM, QVPDFOPT_LIBRARY, QVPDFTAG_LIBRARY}) {
        const auto dynamic = trmtest::run({"readelf", "--dynamic", binary});
        ASSERT_EQ(dynamic.exitCode, 0) << dynamic.output;
        const auto loaded = loadedLibraries(binary);
        std::istringstream lines(dynamic.output);
        for (std::string line; std::getline(lines, line);) {
            constexpr std::string_view kNeeded = "Shared library: [";
            const auto at = line.find(kNeeded);
            if (at == std::string::npos)
                continue;
            const std::string library = line.substr(at + kNeeded.size(), line.find(']', at) - at - kNeeded.size());
            if (library.starts_with("libqvpdf"))
                continue; // the system's own
            if (library.starts_with("libasan.") || library.starts_with("libubsan."))
                continue; // the sanitizer build's runtimes, which are never shipped
            ASSERT_TRUE(loaded.contains(library)) << library;
            paths.insert(loaded.at(library));
        }
    }
    const auto owners = owningPackages(paths);
    std::set<std::string> packages;
    for (const std::string& path : paths) {
        ASSERT_TRUE(owners.contains(path)) << "no package installs " << path;
        packages.insert(owners.at(path));
    }
    EXPECT_GT(packages.size(), 15u);
    for (const auto& package : packages) {
        const std::string copyright = "/usr/share/doc/" + package + "/copyright";
        EXPECT_NE(notices.find("<code>" + copyright + "</code>"), std::string::npos) << package;
        EXPECT_TRUE(std::filesystem::is_regular_file(copyright)) << copyright;
    }
    // Built in from its headers, and reached through Exiv2: named all the same.
    for (const std::string package : {"rapidjson-dev", "libexpat1"})
        EXPECT_NE(notices.find("<code>/usr/share/doc/" + package + "/copyright</code>"), std::string::npos) << package;
}

} // namespace
