#include <algorithm>
#include <chrono>
#include <thread>

#include "LaunchTest.h"
#include "ShellTestFiles.h"
#include "host/NautilusScripts.h"
#include "platform/os/Text.h"
#include "settings/object/PPSettings.h"

namespace {

namespace fs = std::filesystem;

class TrimoraShellTest : public LaunchTest {
protected:
    // Each file name becomes its own element after the action, so a blank or line break in a name
    // cannot split it. The order given here is the order the tests expect back in the list file.
    trmtest::CommandResult shell(const std::string& action, const std::vector<std::string>& files,
                                 const std::string& program = TRM_SHELL_PROGRAM) {
        std::vector<std::string> argv{program, action};
        argv.insert(argv.end(), files.begin(), files.end());
        return trmtest::run(argv);
    }
    // Returns the full path, because that is the form the list file is compared with. On Linux,
    // string() gives back the path's bytes unchanged, so a Latin-1 name such as "caf\xe9.jpg"
    // survives the round trip.
    std::string file(const std::string& name, const std::string& bytes = "x") {
        trmtest::writeFile(root() / name, bytes);
        return (root() / name).string();
    }
};

TEST_F(TrimoraShellTest, EachActionStartsTheDesktopProgramWithItsSwitch) {
    const std::string pdf = file("Q3 Report.PDF");
    const std::string text = file("notes \u00fc.txt");
    const std::string picture = file("scan.jfif", shelltest::kJpegBytes); // a JPEG by its content
    const std::string latin1 = file("caf\xe9.jpg", shelltest::kJpegBytes); // a name that is not UTF-8
    struct Case {
        const char* action;
        std::vector<std::string> files;
        std::vector<std::string> switches;
    };
    // Text files may go along with "copies" as long as one file fits: {pdf, text} is accepted and
    // both are listed, while a lone text file is refused in a later test. The file missing.csv is
    // never created, yet "zip-email" must still hand its name over. The pair {text, pdf} shows
    // that the order is kept and not sorted.
    const Case cases[] = {
        {"copies", {pdf, text}, {"/shelloptcopies"}},
        {"copies", {latin1}, {"/shelloptcopies"}},
        {"backup-replace", {pdf}, {"/shelloptbackupreplace"}},
        {"replace-originals", {pdf}, {"/shelloptreplaceoriginals"}},
        {"optimize-zip", {picture}, {"/shelloptzip"}},
        {"optimize-email", {pdf}, {"/shelloptemail"}},
        {"optimize-zip-email", {text, pdf}, {"/shelloptzip+email"}},
        {"add", {pdf}, {}},
        {"zip", {text}, {"/shellzip"}},
        {"zip-email", {text, root().string() + "/missing.csv"}, {"/shellzip+email"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // The path is kept in a variable because it must come back as the first recorded argument.
        const std::string program = standIn();
        setUserExePath(program);
        const auto result = shell(c.action, c.files);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        const auto record = waitForRecord();
        ASSERT_TRUE(record);
        // Guards the access to args[2] below; a failed ASSERT leaves the whole test, so the
        // remaining cases are not run either.
        ASSERT_GE(record->args.size(), 3u);
        // The list file's name is not known beforehand, so it is taken from the record itself and
        // only its position is fixed. For "optimize-zip-email" the arguments are the program,
        // "/files", the list file and "/shelloptzip+email"; for "add" they end with the list file.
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
    // The child process inherits this directory, which is what gives the bare name "a.pdf" a
    // meaning.
    fs::current_path(root());
    setUserExePath(standIn());
    const auto result = shell("add", {"a.pdf"});
    // The current directory belongs to the whole test process, so it is put back before any ASSERT
    // can leave the test early; otherwise later tests would start in this root().
    fs::current_path(before);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const auto record = waitForRecord();
    ASSERT_TRUE(record && record->list);
    EXPECT_EQ(listLines(*record->list), std::vector<std::string>{(root() / "a.pdf").string()});
}

// What the file managers offer may not fit the command (GNOME Files offers every script for any
// selection; KDE finds types by content): the user is told why, nothing is started.
TEST_F(TrimoraShellTest, RefusesWhatTheCommandDoesNotTakeAndSaysWhy) {
    fs::create_directories(root() / "folder");
    setUserExePath(standIn());
    // The table below stores pointers from c_str(), so these two strings must outlive it and must
    // not be changed.
    const std::string zipped = "Trimora optimizes the selected files: choose one of its optimize commands";
    const std::string other = "None of the selected files is one that Trimora optimizes";
    struct Case {
        const char* action;
        std::vector<std::string> files;
        const char* says;
    };
    // The calls to file() run while the table is built, so the files they name exist before the
    // first case starts. The name with a line break is therefore refused for its form and not
    // because the file is absent.
    const Case cases[] = {
        {"optimise", {file("a.pdf")}, "usage: trimora-shell ACTION FILE..."},
        {"copies", {}, "usage"},
        {"zip", {file("a.pdf")}, zipped.c_str()},
        {"copies", {file("a.txt")}, other.c_str()},
        // Zip archives to the MIME database, but no file the program optimises.
        {"copies", {file("story.odt", shelltest::kZipBytes), file("book.epub", shelltest::kZipBytes)}, other.c_str()},
        // A JPEG without an extension: the program takes files by their extension.
        {"copies", {file("photo", shelltest::kJpegBytes)}, other.c_str()},
        {"add", {file("a.pdf"), (root() / "folder").string()}, "take files, not folders"},
        {"copies", {file("a\nvictim.pdf")}, "holds a line break, which Trimora's list of files cannot carry"},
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
    // The zip commands are the ones offered for OpenDocument files.
    const auto result = shell("zip", {(root() / "story.odt").string()});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(waitForRecord());
}

TEST_F(TrimoraShellTest, ALaunchThatFailsIsReportedAndLeavesNoListFile) {
    // The folder "no such" is never created, so the start itself must fail although the action and
    // the file are acceptable.
    setUserExePath((root() / "no such/Trimora").string());
    const auto result = shell("copies", {file("a.pdf")});
    EXPECT_EQ(result.exitCode, 1);
    // The menu's caption names the warning without its access key.
    EXPECT_NE(result.output.find(
                  "Trimora: Unable to launch Trimora.\nPlease make sure Trimora is properly installed."),
              std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find('&'), std::string::npos) << result.output;
    // No program was started that could read the list, so the command has to remove it itself.
    EXPECT_TRUE(tempFiles().empty());
}

// GNOME Files runs a script of the user's scripts folder with the selection as file URIs, one a
// line; escapes keep a line break or a blank inside a name.
TEST_F(TrimoraShellTest, GnomeFilesScriptsRunTheCommandOnTheSelectedFiles) {
    const auto installed = trmtest::run({TRM_SHELL_PROGRAM, "--install-scripts"});
    ASSERT_EQ(installed.exitCode, 0) << installed.output;
    const fs::path scripts = root() / ".local/share/nautilus/scripts/Trimora";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(scripts)) {
        names.push_back(entry.path().filename().string());
        EXPECT_TRUE((entry.status().permissions() & fs::perms::owner_exec) != fs::perms::none) << names.back();
    }
    // A directory iterator gives its entries in no defined order. After sorting, comparing the
    // whole vector catches a missing script as well as a surplus one.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Add to Trimora", "Back up and replace original",
                                               "Create optimized copy", "Optimize and email",
                                               "Optimize and email (zipped)", "Optimize and zip", "Replace original",
                                               "Send to mail recipient (zipped)", "Send to zip file..."}));

    const std::string report = file("Q3 R\u00e9port.pdf");
    const std::string notes = file("notes.txt");
    const std::string latin1 = file("caf\xe9.pdf");
    struct Case {
        const char* script;
        std::string uris;
        int status;
        std::vector<std::string> listed; // empty: nothing started
        const char* says;
    };
    const std::string folder = "file://" + root().string();
    // Escapes stand for bytes, not characters: %C3%A9 is the UTF-8 form of é in the report's name,
    // while %E9 is the single byte in the Latin-1 name and must reach the list unchanged. In a
    // message that same byte appears as U+FFFD, because the output is text. The last line of a
    // selection may or may not end in a line break.
    const Case cases[] = {
        {"Create optimized copy", folder + "/Q3%20R%C3%A9port.pdf\n" + folder + "/notes.txt\n", 0, {report, notes}, ""},
        {"Send to zip file...", "file://localhost" + root().string() + "/notes.txt", 0, {notes}, ""},
        {"Optimize and zip", folder + "/caf%E9.pdf", 0, {latin1}, ""},
        {"Create optimized copy", folder + "/notes.txt", 2, {}, "None of the selected files"},
        {"Create optimized copy", folder + "/a%0Avictim.pdf", 2, {}, "holds a line break"},
        {"Create optimized copy", folder + "/a%0Avictim%E9.pdf", 2, {}, "a\nvictim\uFFFD.pdf"},
        {"Create optimized copy", "sftp://host/a.pdf", 2, {}, "Only files on this computer"},
        {"Create optimized copy", "", 2, {}, "No file is selected"},
    };
    for (const auto& c : cases) {
        // The parentheses make a std::string first; two plain character pointers could not be
        // added.
        SCOPED_TRACE(c.script + (" " + c.uris));
        const std::string program = standIn();
        setUserExePath(program);
        trmtest::CommandResult result;
        {
            // The script gets no arguments, so this variable is its only source for the selection.
            // The block limits the variable to this one run.
            const trmtest::ScopedEnv selection("NAUTILUS_SCRIPT_SELECTED_URIS", c.uris);
            result = trmtest::run({(scripts / c.script).string()});
        }
        EXPECT_EQ(result.exitCode, c.status) << result.output;
        // An empty "says" is found at position 0, so the accepted cases pass here whatever the
        // output is.
        EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
        // Waits only where a start is expected; a refusal is judged by its exit status and
        // message.
        const auto record = c.listed.empty() ? std::nullopt : waitForRecord();
        EXPECT_EQ(record.has_value(), !c.listed.empty());
        if (record && record->list) {
            EXPECT_EQ(listLines(*record->list), c.listed);
        }
    }
}

// Installed in a folder whose name is not UTF-8 (a Latin-1 byte), trimora-shell names itself in
// the scripts by its bytes, and a script starts it.
TEST_F(TrimoraShellTest, ScriptsStartAProgramInstalledInAFolderNamedInLatin1) {
    // The escape \xfc ends before the "r", which is not a hexadecimal digit. The name also holds
    // blanks, so it tests quoting as well as bytes.
    const fs::path bin = root() / "Programme f\xfcr alle" / "bin";
    fs::create_directories(bin);
    fs::copy_file(TRM_SHELL_PROGRAM, bin / "trimora-shell");
    const auto installed = trmtest::run({(bin / "trimora-shell").string(), "--install-scripts"});
    ASSERT_EQ(installed.exitCode, 0) << installed.output;
    const fs::path script = root() / ".local/share/nautilus/scripts/Trimora/Create optimized copy";
    // The single quotes keep the path one word for the shell despite its blanks. The search
    // compares bytes, so a converted or replaced \xfc would not match.
    EXPECT_NE(trmtest::readFile(script).find("exec '" + (bin / "trimora-shell").string() + "' "), std::string::npos);

    const std::string pdf = file("a.pdf");
    setUserExePath(standIn());
    trmtest::CommandResult result;
    {
        const trmtest::ScopedEnv selection("NAUTILUS_SCRIPT_SELECTED_URIS", "file://" + pdf);
        result = trmtest::run({script.string()});
    }
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const auto record = waitForRecord();
    ASSERT_TRUE(record && record->list);
    EXPECT_EQ(listLines(*record->list), std::vector<std::string>{pdf});
}

// A German user's GNOME Files scripts are named from the German table, and what trimora-shell says
// is German too.
TEST_F(TrimoraShellTest, ScriptsAndRefusalsInTheUsersLanguage) {
    const fs::path scripts = root() / ".local/share/nautilus/scripts/Trimora";
    // Both results are declared outside the block so that they can be checked after LANG has been
    // put back.
    trmtest::CommandResult installed;
    trmtest::CommandResult refused;
    {
        const trmtest::ScopedEnv german("LANG", "de_DE.UTF-8");
        installed = trmtest::run({TRM_SHELL_PROGRAM, "--install-scripts"});
        // An empty selection makes the script answer with a message, and LANG is still German at
        // this point, so one run shows both the translated script name and the translated text.
        const trmtest::ScopedEnv noSelection("NAUTILUS_SCRIPT_SELECTED_URIS", "");
        refused = trmtest::run({(scripts / "Optimierte Kopie erstellen").string()});
    }
    ASSERT_EQ(installed.exitCode, 0) << installed.output;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(scripts))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"An E-Mail-Empf\u00e4nger senden (gezippt)", "An ZIP-Datei senden...",
                                               "Optimieren und per E-Mail senden",
                                               "Optimieren und per E-Mail senden (gezippt)", "Optimieren und zippen",
                                               "Optimierte Kopie erstellen", "Original ersetzen",
                                               "Original sichern und ersetzen", "Zu Trimora hinzuf\u00fcgen"}));
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.output.find("Trimora: Es ist keine Datei ausgew\u00e4hlt."), std::string::npos) << refused.output;
    EXPECT_EQ(refused.output.find('&'), std::string::npos) << refused.output;
}

// The menu in front of the real desktop program: "Optimize and E-mail" hands optimised copies to
// the mail program and leaves the originals as they were.
TEST_F(TrimoraShellTest, OptimizeAndEmailReachesTheMailProgramThroughTheDesktopProgram) {
    TRM_REQUIRE_CORPUS("images");
    TRM_REQUIRE_CORPUS("office");
    useDesktopProgram(TRIMORA_PROGRAM);
    // The desktop program is a separate process and cannot see this object, so the setting has to
    // be saved before the launch.
    PPSettings settings(SettingsTypeShell, nullptr);
    settings.setSuppressProfilePrompt(true);
    settings.save();
    std::vector<std::string> originals;
    for (const char* name : {"images/Neddy_Flyer_ft_HeatherRyan.jpg", "office/issue_51265_2.docx"}) {
        // The program works on copies under root(), which leaves the corpus files untouched as the
        // reference for the byte comparison at the end.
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
    // The loop above ends as soon as the record exists and gives up after 1800 rounds of 100 ms,
    // about three minutes.
    ASSERT_TRUE(fs::exists(mailRecord())) << "the mail program was never started";
    const std::vector<std::string> attached = attachedFiles();
    ASSERT_EQ(attached.size(), 2u) << trmtest::readFile(mailRecord());
    // The recipient should see the original file name, so the attachment keeps it but must lie at
    // another path and be smaller. Index 0 is the JPEG, as the attachments are expected in the
    // order of the selection.
    EXPECT_EQ(fs::path(attached[0]).filename(), fs::path(originals[0]).filename());
    EXPECT_NE(attached[0], originals[0]);
    EXPECT_LT(fs::file_size(attached[0]), fs::file_size(originals[0]));
    // The folder is chosen by index, so this relies on the image standing first and the document
    // second in the list of names above.
    for (std::size_t i = 0; i < originals.size(); ++i)
        EXPECT_EQ(trmtest::readFile(originals[i]),
                  trmtest::readFile(trmtest::corpusDir() / (i == 0 ? "images" : "office") /
                                    fs::path(originals[i]).filename()));
}

} // namespace
