#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "LaunchTest.h"
#include "extension/CExtension.h"
#include "extension/ShellCommandTree.h"
#include "extension/SupportedExtensions.h"
#include "extension/TRMShellCommandSubmenu.h"
#include "launcher/InstalledExePath.h"
#include "platform/os/Text.h"
#include "settings/object/PPSettings.h"

namespace {

namespace fs = std::filesystem;

std::string utf8(const std::u16string& text) {
    return os::utf16ToUtf8(text).value_or("<bad>");
}

class TrimoraShellTest : public LaunchTest {
protected:
    trmtest::CommandResult shell(const std::string& action, const std::vector<std::string>& files,
                                 const std::string& program = TRM_SHELL_PROGRAM) {
        std::vector<std::string> argv{program, action};
        argv.insert(argv.end(), files.begin(), files.end());
        return trmtest::run(argv);
    }
    std::string file(const std::string& name) {
        trmtest::writeFile(root() / name, "x");
        return (root() / name).string();
    }
};

TEST_F(TrimoraShellTest, EachActionStartsTheDesktopProgramWithItsSwitch) {
    const std::string pdf = file("Q3 Report.PDF");
    const std::string text = file("notes \u00fc.txt");
    struct Case {
        const char* action;
        std::vector<std::string> files;
        std::vector<std::string> switches;
    };
    const Case cases[] = {
        {"copies", {pdf, text}, {"/shelloptcopies"}},
        {"backup-replace", {pdf}, {"/shelloptbackupreplace"}},
        {"replace-originals", {pdf}, {"/shelloptreplaceoriginals"}},
        {"optimize-zip", {pdf}, {"/shelloptzip"}},
        {"optimize-email", {pdf}, {"/shelloptemail"}},
        {"optimize-zip-email", {text, pdf}, {"/shelloptzip+email"}},
        {"add", {pdf}, {}},
        {"zip", {text}, {"/shellzip"}},
        {"zip-email", {text, root().string() + "/missing.csv"}, {"/shellzip+email"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        const std::string program = standIn();
        setUserExePath(program);
        const auto result = shell(c.action, c.files);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        const auto record = waitForRecord();
        ASSERT_TRUE(record);
        ASSERT_GE(record->args.size(), 3u);
        std::vector<std::string> expected{program, "/files", record->args[2]};
        expected.insert(expected.end(), c.switches.begin(), c.switches.end());
        EXPECT_EQ(record->args, expected);
        ASSERT_TRUE(record->list);
        EXPECT_EQ(listLines(*record->list), c.files);
    }
}

TEST_F(TrimoraShellTest, RelativeNamesAreHandedOverAsFullPaths) {
    file("a.pdf");
    const fs::path before = fs::current_path();
    fs::current_path(root());
    setUserExePath(standIn());
    const auto result = shell("add", {"a.pdf"});
    fs::current_path(before);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const auto record = waitForRecord();
    ASSERT_TRUE(record && record->list);
    EXPECT_EQ(listLines(*record->list), std::vector<std::string>{(root() / "a.pdf").string()});
}

TEST_F(TrimoraShellTest, RefusesWhatTheMenuWouldNotOffer) {
    fs::create_directories(root() / "folder");
    setUserExePath(standIn());
    struct Case {
        const char* action;
        std::vector<std::string> files;
        const char* says;
    };
    const Case cases[] = {
        {"optimise", {file("a.pdf")}, "usage: trimora-shell ACTION FILE..."},
        {"copies", {}, "usage"},
        {"zip", {file("a.pdf")}, "\"zip\" is not offered for the selected files"},
        {"copies", {file("a.txt")}, "not offered"},
        {"add", {file("a.pdf"), (root() / "folder").string()}, "not offered"},
        {"add", {std::string("/tmp/\xff\xfe.pdf")}, "not a UTF-8 file name"},
        {"add", {""}, "an empty file name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        const auto result = shell(c.action, c.files);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
    }
    EXPECT_FALSE(fs::exists(root() / "record1")); // nothing was started
    EXPECT_TRUE(tempFiles().empty());
}

TEST_F(TrimoraShellTest, ALaunchThatFailsIsReportedAndLeavesNoListFile) {
    setUserExePath((root() / "no such/Trimora").string());
    const auto result = shell("copies", {file("a.pdf")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.output.find(
                  "T&rimora: Unable to launch Trimora.\nPlease make sure Trimora is properly installed."),
              std::string::npos)
        << result.output;
    EXPECT_TRUE(tempFiles().empty());
}

// The menu in front of the real desktop program: "Optimize and E-mail" hands optimised copies to
// the mail program and leaves the originals as they were.
TEST_F(TrimoraShellTest, OptimizeAndEmailReachesTheMailProgramThroughTheDesktopProgram) {
    TRM_REQUIRE_CORPUS("images");
    TRM_REQUIRE_CORPUS("office");
    useDesktopProgram(TRIMORA_PROGRAM);
    PPSettings settings(SettingsTypeShell, nullptr);
    settings.setSuppressProfilePrompt(true);
    settings.save();
    std::vector<std::string> originals;
    for (const char* name : {"images/Neddy_Flyer_ft_HeatherRyan.jpg", "office/issue_51265_2.docx"}) {
        const fs::path source = trmtest::corpusDir() / name;
        const fs::path copy = root() / "docs" / source.filename();
        fs::create_directories(copy.parent_path());
        fs::copy_file(source, copy);
        originals.push_back(copy.string());
    }

    const auto result = shell("optimize-email", originals);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // The program runs detached: its end shows as the mail program's record.
    for (int i = 0; i < 1800 && !fs::exists(mailRecord()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(fs::exists(mailRecord())) << "the mail program was never started";
    std::vector<std::string> attached;
    std::istringstream lines(trmtest::readFile(mailRecord()));
    for (std::string line, previous; std::getline(lines, line); previous = line)
        if (previous == "--attach")
            attached.push_back(line);
    ASSERT_EQ(attached.size(), 2u) << trmtest::readFile(mailRecord());
    EXPECT_EQ(fs::path(attached[0]).filename(), fs::path(originals[0]).filename());
    EXPECT_NE(attached[0], originals[0]);
    EXPECT_LT(fs::file_size(attached[0]), fs::file_size(originals[0]));
    for (std::size_t i = 0; i < originals.size(); ++i)
        EXPECT_EQ(trmtest::readFile(originals[i]),
                  trmtest::readFile(trmtest::corpusDir() / (i == 0 ? "images" : "office") /
                                    fs::path(originals[i]).filename()));
}

// A desktop entry file: group -> key -> value.
using DesktopFile = std::map<std::string, std::map<std::string, std::string>>;

DesktopFile readDesktopFile(const fs::path& path) {
    DesktopFile groups;
    std::ifstream in(path);
    std::string line, group;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line.front() == '[')
            group = line.substr(1, line.size() - 2);
        else if (const auto eq = line.find('='); eq != std::string::npos)
            groups[group][line.substr(0, eq)] = line.substr(eq + 1);
    }
    return groups;
}

std::string withoutAccessKey(const std::u16string& caption) {
    std::string text;
    for (char c : utf8(caption))
        if (c != '&')
            text += c;
    return text;
}

// Supported extensions whose types in the shared MIME database are all missing from types (a
// list ending in ";"); extensions the database does not know are left out.
std::vector<std::string> extensionsWithoutType(const std::string& types) {
    std::ifstream globs("/usr/share/mime/globs2");
    std::multimap<std::string, std::string> typesOf; // extension -> MIME type
    std::string line;
    while (std::getline(globs, line)) {
        std::istringstream fields(line);
        std::string weight, type, glob;
        if (std::getline(fields, weight, ':') && std::getline(fields, type, ':') &&
            std::getline(fields, glob, ':') && glob.rfind("*.", 0) == 0)
            typesOf.emplace(glob.substr(2), type);
    }
    std::set<std::string> missing;
    for (const auto& [extension, type] : typesOf) {
        if (extension.find('.') != std::string::npos ||
            !hasSupportedExtension({u"/a/b." + os::utf8ToUtf16Lenient(extension)}))
            continue;
        const auto [from, to] = typesOf.equal_range(extension);
        bool covered = false;
        for (auto it = from; it != to; ++it)
            covered = covered || (";" + types).find(";" + it->second + ";") != std::string::npos;
        if (!covered)
            missing.insert(extension);
    }
    return {missing.begin(), missing.end()};
}

class InstallTest : public TrimoraShellTest {
protected:
    // Installs the component into a fresh prefix (a blank in it, as users have).
    fs::path install() {
        const fs::path prefix = root() / "my prefix";
        const auto result = trmtest::run({TRM_CMAKE_COMMAND, "--install", TRM_BUILD_DIR, "--component",
                                          "shellext", "--prefix", prefix.string()});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return prefix;
    }

    // The menu files' actions for these commands, in menu order, with names and commands.
    void expectActions(const DesktopFile& entry, const TRMShellCommandSubmenu::Children& commands,
                       const std::string& program) {
        std::string actions;
        for (const auto& command : commands) {
            actions += command->action() + ";";
            const auto& group = entry.at("Desktop Action " + command->action());
            EXPECT_EQ(group.at("Name"), withoutAccessKey(command->caption()));
            EXPECT_EQ(group.at("Exec"), "\"" + program + "\" " + command->action() + " %F");
        }
        EXPECT_EQ(entry.at("Desktop Entry").at("Actions"), actions);
    }
};

TEST_F(InstallTest, InstallsTheProgramTheMenuFilesAndTheMachinesExePath) {
    const fs::path prefix = install();
    const std::string program = (prefix / "bin/trimora-shell").string();
    ASSERT_TRUE(fs::exists(program));
    EXPECT_EQ(utf8(readInstalledExePath()), (prefix / "bin/Trimora").string());

    ASSERT_TRUE(trmtest::haveProgram("desktop-file-validate"));
    const fs::path application = prefix / "share/applications/trimora-shell.desktop";
    const auto validated = trmtest::run({"desktop-file-validate", application.string()});
    EXPECT_EQ(validated.exitCode, 0) << validated.output;
    EXPECT_EQ(validated.output, "");

    const auto tree = makeShellCommandTree();
    const auto& optimise = static_cast<const TRMShellCommandSubmenu&>(*tree[0]);
    const auto& zip = static_cast<const TRMShellCommandSubmenu&>(*tree[1]);
    TRMShellCommandSubmenu::Children all = optimise.children();
    all.insert(all.end(), zip.children().begin(), zip.children().end());

    const DesktopFile app = readDesktopFile(application);
    expectActions(app, all, program);
    EXPECT_EQ(app.at("Desktop Entry").at("Exec"), "\"" + program + "\" add %F");
    EXPECT_EQ(app.at("Desktop Entry").at("Name"), withoutAccessKey(optimise.caption()));
    EXPECT_EQ(app.at("Desktop Entry").at("Icon"), CExtension::kMenuIconName);

    const DesktopFile kdeOptimise =
        readDesktopFile(prefix / "share/kio/servicemenus/trimora-optimize.desktop");
    const DesktopFile kdeZip = readDesktopFile(prefix / "share/kio/servicemenus/trimora-zip.desktop");
    expectActions(kdeOptimise, optimise.children(), program);
    expectActions(kdeZip, zip.children(), program);
    for (const auto* menu : {&kdeOptimise, &kdeZip}) {
        EXPECT_EQ(menu->at("Desktop Entry").at("X-KDE-Submenu"), withoutAccessKey(optimise.caption()));
        EXPECT_EQ(menu->at("Desktop Entry").at("X-KDE-Protocols"), "file");
    }
    // The optimise submenu is for the supported types, the zip submenu for every other file.
    const std::string types = app.at("Desktop Entry").at("MimeType");
    EXPECT_EQ(kdeOptimise.at("Desktop Entry").at("MimeType"), types);
    EXPECT_EQ(kdeZip.at("Desktop Entry").at("ExcludeServiceTypes"), types);
    EXPECT_EQ(kdeZip.at("Desktop Entry").at("MimeType"), "all/allfiles;");
    EXPECT_EQ(extensionsWithoutType(types), std::vector<std::string>{});
    EXPECT_TRUE(fs::status(prefix / "share/kio/servicemenus/trimora-zip.desktop").permissions() >=
                fs::perms::owner_exec);

    // The installed program works from its new place.
    file("a.pdf");
    setUserExePath(standIn());
    const auto result = shell("add", {(root() / "a.pdf").string()}, program);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(waitForRecord());
}

} // namespace
