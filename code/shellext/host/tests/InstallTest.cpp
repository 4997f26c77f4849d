// cmake --install into a scratch prefix, and what a user then has: the programs and libraries, the
// application entry, the icon, KDE's service menus and the registry; a menu action run through the
// installed trimora-shell with the installed desktop program.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include <QMimeDatabase>
#include <QUrl>

#include "LaunchTest.h"
#include "ShellTestFiles.h"
#include "extension/ShellCommandTree.h"
#include "extension/ShellStringTable.h"
#include "extension/TRMShellCommandSubmenu.h"
#include "host/OptimisedMimeTypes.h"
#include "i18n/AccessKey.h"
#include "i18n/LanguageChoice.h"
#include "launcher/InstalledExePath.h"
#include "platform/os/Process.h"
#include "platform/os/Text.h"
#include "platform/registry/Key.h"
#include "platform/registry/ValueBytes.h"
#include "settings/constants/ExtensionTable.h"
#include "settings/object/PPSettings.h"

namespace {

namespace fs = std::filesystem;

std::string utf8(const std::u16string& text) { return os::utf16ToUtf8(text).value_or("<bad>"); }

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

std::set<std::string> splitList(const std::string& list) {
    std::set<std::string> items;
    std::istringstream in(list);
    for (std::string item; std::getline(in, item, ';');)
        if (!item.empty())
            items.insert(item);
    return items;
}

std::string withoutAccessKey(std::u16string_view caption) { return utf8(i18n::withoutAccessKey(caption)); }

// The localised key of each translation the table has: Name[de], and so on.
void expectTranslations(const std::map<std::string, std::string>& group, const std::string& key,
                        const i18n::ModuleStrings& table, int id) {
    for (const auto& language : table.languages()) {
        const auto text = i18n::findText(language, id);
        const std::string localised = key + "[" + i18n::posixLocaleName(language.code) + "]";
        if (language.code == "en" || !text)
            EXPECT_EQ(group.count(localised), 0u) << localised;
        else
            EXPECT_EQ(group.at(localised), withoutAccessKey(*text)) << localised;
    }
}

// Width and height from a PNG's header.
std::pair<int, int> pngSize(const fs::path& path) {
    const std::string bytes = trmtest::readFile(path);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0)
        return {0, 0};
    auto number = [&](std::size_t at) {
        int n = 0;
        for (std::size_t i = at; i < at + 4; ++i)
            n = n << 8 | static_cast<unsigned char>(bytes[i]);
        return n;
    };
    return {number(16), number(20)};
}

std::optional<std::string> machineText(std::u16string_view key, std::u16string_view name) {
    const auto text = registry::readTerminatedText(registry::RootKey::LocalMachine, key, name, 2048);
    return text ? std::optional(utf8(*text)) : std::nullopt;
}

// What GLib's desktop does with a type: the application it opens such files with (empty: none)
// and every one it offers.
struct OpenWith {
    std::string defaultApplication;
    std::vector<std::string> registered;
};

OpenWith openWith(const std::string& type) {
    const auto result = trmtest::run({"env", "LC_ALL=C", "gio", "mime", type});
    OpenWith openWith;
    std::istringstream lines(result.output);
    bool registered = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("Default application for "))
            openWith.defaultApplication = line.substr(line.rfind(' ') + 1);
        else if (!line.starts_with("\t"))
            registered = line == "Registered applications:";
        else if (registered)
            openWith.registered.push_back(line.substr(1));
    }
    return openWith;
}

// Every file and folder below the folder.
std::set<std::string> filesBelow(const fs::path& folder) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files.insert(fs::relative(entry.path(), folder).string());
    return files;
}

class InstallTest : public LaunchTest {
protected:
    // Installs everything into a fresh prefix (a blank in it, as users have). The machine hive is
    // the test's (XDG_CONFIG_DIRS).
    fs::path install() {
        const fs::path prefix = root() / "my prefix";
        const auto result = trmtest::run({TRM_CMAKE_COMMAND, "--install", TRM_BUILD_DIR, "--prefix", prefix.string()});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return prefix;
    }

    // The service menu's actions: named and ordered by their keys as the commands are in the menu.
    static void expectActions(const DesktopFile& menu, const TRMShellCommandSubmenu::Children& commands,
                              const std::string& program) {
        const std::string keys = menu.at("Desktop Entry").at("Actions");
        std::vector<std::string> inOrder;
        for (std::istringstream in(keys); std::getline(in, inOrder.emplace_back(), ';');)
            ;
        inOrder.pop_back();
        ASSERT_EQ(inOrder.size(), commands.size()) << keys;
        EXPECT_TRUE(std::is_sorted(inOrder.begin(), inOrder.end())) << keys; // KDE sorts them by key
        for (std::size_t i = 0; i < commands.size(); ++i) {
            const auto& group = menu.at("Desktop Action " + inOrder[i]);
            EXPECT_EQ(group.at("Name"), withoutAccessKey(commands[i]->caption()));
            expectTranslations(group, "Name", shellStrings(), commands[i]->captionId());
            EXPECT_EQ(group.at("Exec"), "\"" + program + "\" " + commands[i]->action() + " %F");
        }
        EXPECT_EQ(menu.at("Desktop Entry").at("X-KDE-Submenu"), "Trimora");
        expectTranslations(menu.at("Desktop Entry"), "X-KDE-Submenu", shellStrings(), IDS_MENU_TRIMORA);
        EXPECT_EQ(menu.at("Desktop Entry").at("Icon"), "trimora");
        EXPECT_EQ(menu.at("Desktop Entry").at("X-KDE-Protocols"), "file");
    }

    // A photograph-like JPEG, saved at the highest quality: what the optimiser makes smaller.
    fs::path photo(const std::string& name) { return photo(root() / "docs", name); }
    fs::path photo(const fs::path& folder, const std::string& name) {
        const fs::path path = folder / name;
        fs::create_directories(path.parent_path());
        const auto made = trmtest::run({trmtest::python(), "-c",
                                        "import sys\nfrom PIL import Image\ns = (1600, 1200)\n"
                                        "Image.merge('RGB', [Image.effect_noise(s, 30), Image.linear_gradient('L').resize(s),"
                                        " Image.radial_gradient('L').resize(s)]).save(sys.argv[1], quality=100)",
                                        path.string()});
        EXPECT_EQ(made.exitCode, 0) << made.output;
        return path;
    }
};

TEST_F(InstallTest, InstallsEveryDeliverableTheApplicationEntryTheIconAndTheRegistry) {
    const fs::path prefix = install();
    for (const char* file : {"bin/Trimora", "bin/trimora-shell", "bin/TRMANotesHelper", "lib/libqvpdfopt.so",
                             "lib/libqvpdftag.so", "lib/libQVEmailTagCodec64.so", "lib/trimora/libTrimletOutlook.so",
                             "lib/trimora/libTRMMenuAddin.so", "lib/trimora/libTRMAOfficeRibbonAddin.so"})
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
    // The program finds its libraries from its new place.
    const auto libraries = trmtest::run({"ldd", (prefix / "bin/Trimora").string()});
    EXPECT_NE(libraries.output.find((prefix / "bin/../lib/libqvpdfopt.so").string()), std::string::npos)
        << libraries.output;

    ASSERT_TRUE(trmtest::haveProgram("desktop-file-validate"));
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(prefix / "share/applications")) {
        const auto validated = trmtest::run({"desktop-file-validate", entry.path().string()});
        EXPECT_EQ(validated.exitCode, 0) << validated.output;
        EXPECT_EQ(validated.output, "");
        ++entries;
    }
    EXPECT_EQ(entries, 1);
    const DesktopFile application = readDesktopFile(prefix / "share/applications/trimora.desktop");
    const auto& entry = application.at("Desktop Entry");
    EXPECT_EQ(entry.at("Exec"), "\"" + (prefix / "bin/Trimora").string() + "\" %F");
    EXPECT_EQ(entry.at("Icon"), "trimora");
    EXPECT_EQ(entry.at("GenericName"), "Document Optimizer");
    EXPECT_EQ(entry.at("GenericName[de]"), "Dokument-Optimierer");
    EXPECT_EQ(entry.at("Comment[de]"), "Dokumente, PDF-Dateien und Bilder verkleinern, ohne zu \u00e4ndern, was sie zeigen");
    EXPECT_EQ(splitList(entry.at("MimeType")),
              std::set<std::string>(std::begin(kOptimisedMimeTypes), std::end(kOptimisedMimeTypes)));

    for (const int side : {16, 24, 32, 48, 64, 128, 256}) {
        const std::string size = std::to_string(side) + "x" + std::to_string(side);
        EXPECT_EQ(pngSize(prefix / "share/icons/hicolor" / size / "apps/trimora.png"), std::make_pair(side, side));
    }
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/icons/hicolor/scalable/apps/trimora.svg"));

    EXPECT_EQ(utf8(readInstalledExePath()), (prefix / "bin/Trimora").string());
    EXPECT_EQ(machineText(u"SOFTWARE\\Alderwyn\\Trimora", u"NotesAddinPath"),
              (prefix / "lib/trimora/libTRMMenuAddin.so").string());
    registry::Key users;
    EXPECT_EQ(registry::Key::open(registry::RootKey::LocalMachine, u"SOFTWARE\\Alderwyn\\Trimora\\NotesUsers", true, users),
              os::ERROR_SUCCESS_);
    // The hive alone: nothing the write needed stays beside it.
    std::vector<std::string> registryFiles;
    for (const auto& file : fs::directory_iterator(root() / "machine/Alderwyn/registry"))
        registryFiles.push_back(file.path().filename().string());
    EXPECT_EQ(registryFiles, std::vector<std::string>{"HKLM.json"});
}

// scripts/install for every user, into a prefix that holds files of its own, and its uninstall.
// "Open With" offers Trimora for the types it optimises, but a type the desktop opened with another
// application stays that one's, also after the prefix's MIME cache is made again. The uninstall
// takes out what the install put there: its files, the folders it made, its registry records (the
// hive it made too), GNOME Files' scripts; what was there before stays.
TEST_F(InstallTest, OpenWithOffersTrimoraAsNoDefaultAndTheUninstallLeavesWhatWasThereBefore) {
    ASSERT_TRUE(trmtest::haveProgram("gio") && trmtest::haveProgram("update-desktop-database"));
    const fs::path prefix = root() / "my prefix";
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share/applications");
    fs::create_directories(root() / ".local/share/nautilus/scripts");
    trmtest::writeFile(prefix / "bin/mine", "a program of the user's");
    trmtest::writeFile(prefix / "share/applications/other.desktop", "[Desktop Entry]\nType=Application\nName=Other\nExec=true\n");
    // The system's applications: one opens PNG pictures and zip archives.
    const fs::path system = root() / "system";
    fs::create_directories(system / "applications");
    trmtest::writeFile(system / "applications/viewer.desktop",
                       "[Desktop Entry]\nType=Application\nName=Viewer\nExec=true %f\nMimeType=image/png;application/zip;\n");
    ASSERT_EQ(trmtest::run({"update-desktop-database", (system / "applications").string()}).exitCode, 0);
    trmtest::ScopedEnv dataDirs("XDG_DATA_DIRS", (prefix / "share").string() + ":" + system.string());
    const auto before = filesBelow(root());

    const auto script = [&](std::vector<std::string> arguments) {
        std::vector<std::string> command{"env", std::string("TRM_INSTALL_BUILD=") + TRM_BUILD_DIR,
                                         std::string(TRM_SOURCE_DIR) + "/scripts/install"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return trmtest::run(command);
    };
    auto result = script({prefix.string()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    result = trmtest::run({(prefix / "bin/trimora-shell").string(), "--install-scripts"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    for (const bool cacheMadeAgain : {false, true}) {
        if (cacheMadeAgain) {
            ASSERT_EQ(trmtest::run({"update-desktop-database", (prefix / "share/applications").string()}).exitCode, 0);
        }
        for (const char* type : {"image/png", "application/zip"}) {
            const OpenWith offered = openWith(type);
            EXPECT_EQ(offered.defaultApplication, "viewer.desktop") << type;
            EXPECT_EQ(offered.registered, (std::vector<std::string>{"viewer.desktop", "trimora.desktop"})) << type;
        }
        EXPECT_EQ(openWith("application/pdf").registered, std::vector<std::string>{"trimora.desktop"});
    }

    result = script({"--uninstall", prefix.string()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(filesBelow(root()), before);
    EXPECT_EQ(openWith("image/png").registered, std::vector<std::string>{"viewer.desktop"});
    EXPECT_EQ(openWith("application/pdf").registered, std::vector<std::string>{});
}

// KDE matches a listed type and every type derived from it (OpenDocument files are zip archives
// to the MIME database): the optimise menu excludes the derived types, the zip menus offer them.
TEST_F(InstallTest, KdeServiceMenusOfferExactlyTheTypesTheCommandsTakeInMenuOrder) {
    const fs::path prefix = install();
    const std::string program = (prefix / "bin/trimora-shell").string();
    const fs::path menus = prefix / "share/kio/servicemenus";
    const DesktopFile optimise = readDesktopFile(menus / "trimora-optimize.desktop");
    const DesktopFile zip = readDesktopFile(menus / "trimora-zip.desktop");
    const DesktopFile zipDerived = readDesktopFile(menus / "trimora-zip-derived.desktop");
    const auto tree = makeShellCommandTree();
    expectActions(optimise, static_cast<const TRMShellCommandSubmenu&>(*tree[0]).children(), program);
    for (const auto* menu : {&zip, &zipDerived})
        expectActions(*menu, static_cast<const TRMShellCommandSubmenu&>(*tree[1]).children(), program);
    EXPECT_TRUE((fs::status(menus / "trimora-zip.desktop").permissions() & fs::perms::owner_exec) != fs::perms::none);

    const std::set<std::string> listed(std::begin(kOptimisedMimeTypes), std::end(kOptimisedMimeTypes));
    std::set<std::string> derived;
    const QMimeDatabase database;
    for (const QMimeType& type : database.allMimeTypes())
        if (!listed.contains(type.name().toStdString()) &&
            std::any_of(listed.begin(), listed.end(), [&](const std::string& t) { return type.inherits(QString::fromStdString(t)); }))
            derived.insert(type.name().toStdString());
    EXPECT_TRUE(derived.contains("application/vnd.oasis.opendocument.text"));
    EXPECT_EQ(splitList(optimise.at("Desktop Entry").at("MimeType")), listed);
    EXPECT_EQ(splitList(optimise.at("Desktop Entry").at("ExcludeServiceTypes")), derived);
    EXPECT_EQ(zip.at("Desktop Entry").at("MimeType"), "all/allfiles;");
    EXPECT_EQ(splitList(zip.at("Desktop Entry").at("ExcludeServiceTypes")), listed);
    EXPECT_EQ(splitList(zipDerived.at("Desktop Entry").at("MimeType")), derived);

    // The listed types are those of the program's extensions, each of them used.
    std::set<std::string> ofExtensions;
    for (const auto& row : extensionTable)
        for (const QMimeType& type : database.mimeTypesForFileName(QStringLiteral("a.") + QString::fromStdU16String(std::u16string(row.extension))))
            ofExtensions.insert(type.name().toStdString());
    for (const auto& type : listed)
        EXPECT_TRUE(ofExtensions.contains(type)) << type;
    // What the program optimises: .jfif pictures (a JPEG by its content: the database has no such
    // name) yes, add-ins (which it does not optimise) no.
    const auto typeOf = [&](const char* name, const std::string& bytes) {
        return database.mimeTypeForFileNameAndData(QString::fromLatin1(name), QByteArray::fromStdString(bytes))
            .name()
            .toStdString();
    };
    EXPECT_TRUE(listed.contains(typeOf("a.jfif", shelltest::kJpegBytes)));
    for (const char* addin : {"a.ppam", "a.xlam"})
        EXPECT_FALSE(listed.contains(typeOf(addin, shelltest::kZipBytes))) << addin;
}

// The user's path: a menu entry's command run by the file manager, the installed trimora-shell,
// the installed program (offscreen), a recording mail program.
TEST_F(InstallTest, AMenuActionRunsTheInstalledDesktopProgram) {
    const fs::path prefix = install();
    recordMail();
    PPSettings settings(SettingsTypeShell, nullptr);
    settings.setSuppressProfilePrompt(true);
    settings.save();
    const fs::path original = photo("holiday photo.jpg");
    const std::string bytes = trmtest::readFile(original);
    const std::string shell = (prefix / "bin/trimora-shell").string();

    // The program inherits trimora-shell's output, so the run ends when the program does.
    auto result = trmtest::run({shell, "copies", original.string()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const fs::path copy = root() / "docs" / "holiday photo (Trimora Copy).jpg";
    ASSERT_TRUE(fs::exists(copy)) << result.output;
    EXPECT_LT(fs::file_size(copy), bytes.size());
    EXPECT_EQ(trmtest::run({trmtest::python(), "-c", "import sys\nfrom PIL import Image\nImage.open(sys.argv[1]).load()",
                            copy.string()})
                  .exitCode,
              0);
    EXPECT_TRUE(trmtest::readFile(original) == bytes);

    result = trmtest::run({shell, "optimize-email", original.string()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const std::vector<std::string> attached = attachedFiles();
    ASSERT_EQ(attached.size(), 1u) << trmtest::readFile(mailRecord());
    EXPECT_EQ(fs::path(attached[0]).filename(), original.filename());
    EXPECT_EQ(fs::path(attached[0]).parent_path().parent_path(), tempFolder());
    EXPECT_LT(fs::file_size(attached[0]), bytes.size());
    EXPECT_TRUE(trmtest::readFile(original) == bytes);

    // A day later the mail program has long read the attachments: the next run removes them.
    const fs::path mailFolder = fs::path(attached[0]).parent_path();
    fs::last_write_time(mailFolder, fs::file_time_type::clock::now() - std::chrono::hours(25));
    fs::remove(mailRecord());
    result = trmtest::run({shell, "optimize-email", original.string()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(fs::exists(mailRecord()));
    EXPECT_FALSE(fs::exists(mailFolder));
}

// The optimise action while the program runs adds nothing to its window (it works on its own
// files only), and the list file the action made for it goes.
TEST_F(InstallTest, AMenuActionWhileTheProgramRunsLeavesNoListFile) {
    const fs::path prefix = install();
    recordMail();
    const fs::path original = photo("report photo.jpg");
    os::ChildProcess running;
    ASSERT_EQ(running.start((prefix / "bin/Trimora").string(), {"Trimora"}, false, true), os::ERROR_SUCCESS_);
    const fs::path channel = root() / "run"; // its socket is beside its lock in the runtime folder
    const auto listening = [&] {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(channel, error))
            if (entry.path().extension() == ".socket")
                return true;
        return false;
    };
    for (int i = 0; i < 3000 && !listening(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(listening());

    const auto result = trmtest::run({(prefix / "bin/trimora-shell").string(), "copies", original.string()});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_FALSE(fs::exists(root() / "docs" / "report photo (Trimora Copy).jpg"));
    for (const auto& entry : fs::directory_iterator(tempFolder()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("qvs")) << entry.path();
    running.kill();
}

// The installed program's window shows the icon on a virtual display (_NET_WM_ICON is what task
// bars and window switchers draw).
TEST_F(InstallTest, TheInstalledProgramsWindowCarriesTheIcon) {
    if (!trmtest::haveProgram("xvfb-run") || !trmtest::haveProgram("xdotool") || !trmtest::haveProgram("xprop"))
        GTEST_SKIP() << "xvfb-run, xdotool and xprop look at the window (scripts/install-deps installs them)";
    const fs::path prefix = install();
    fs::create_directories(root() / "run");
    fs::permissions(root() / "run", fs::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", (root() / "run").c_str(), 1);
    const auto result = trmtest::run({"timeout", "--kill-after=10", "120", "xvfb-run", "-a", "sh", "-c", R"(
QT_QPA_PLATFORM=xcb "$0" &
program=$!
window=$(xdotool search --sync --onlyvisible --name '^Trimora Desktop' | head -n 1)
xprop -id "$window" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)'
kill "$program")",
                                      (prefix / "bin/Trimora").string()});
    EXPECT_NE(result.output.find("Icon (16 x 16)"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("Icon (128 x 128)"), std::string::npos) << result.output;
}

// The installed program finds its help in the prefix's data folder: F1 in its main window on a
// virtual display gives the desktop's opener the page of the main window as a file URL.
TEST_F(InstallTest, F1InTheInstalledProgramOpensItsInstalledHelpPage) {
    if (!trmtest::haveProgram("xvfb-run") || !trmtest::haveProgram("xdotool"))
        GTEST_SKIP() << "xvfb-run and xdotool press the key (scripts/install-deps installs them)";
    const fs::path prefix = install();
    const fs::path help = prefix / "share/trimora/lang";
    for (const char* page : {"en/index.html", "en/Desktop Application.html", "en/legal notices.html", "help.css"})
        EXPECT_TRUE(fs::is_regular_file(help / page)) << page;
    recordMail(); // the test's bin/ first in PATH, and a runtime folder
    const fs::path opened = root() / "opened";
    trmtest::writeFile(root() / "bin/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > \"" + opened.string() + "\"\n");
    fs::permissions(root() / "bin/xdg-open", fs::perms::owner_all);
    const auto result = trmtest::run({"timeout", "--kill-after=10", "120", "xvfb-run", "-a", "sh", "-c", R"(
QT_QPA_PLATFORM=xcb "$0" &
program=$!
window=$(xdotool search --sync --onlyvisible --name '^Trimora Desktop' | head -n 1)
xdotool windowfocus --sync "$window" key F1
for i in $(seq 100); do [ -s "$1" ] && break; sleep 0.1; done
kill "$program")",
                                      (prefix / "bin/Trimora").string(), opened.string()});
    const std::string url = trmtest::readFile(opened);
    EXPECT_EQ(url, "file://" + QUrl::toPercentEncoding(QString::fromStdString((help / "en").string()), "/").toStdString() +
                       "/Desktop%20Application.html")
        << result.output;
}

// What scripts/install does for a normal user, run as one: the machine's hive folder does not
// exist and the user may not make it, so the install records the program in the user's own hive,
// and a menu action run by the user starts the installed program. (cmake --install would also
// write its manifest into the build folder, which is not the user's here: the user runs the
// install script of code/, which installs every file, without it.)
class InstallAsUserTest : public InstallTest {
protected:
    void SetUp() override {
        InstallTest::SetUp();
        setUpUser();
    }
    trmtest::CommandResult installAsUser(const fs::path& prefix, const std::string& script,
                                         const std::vector<std::string>& environment = {}) {
        std::vector<std::string> command = environment;
        command.insert(command.end(), {TRM_CMAKE_COMMAND, "-DCMAKE_INSTALL_PREFIX=" + prefix.string(), "-P",
                                       std::string(TRM_BUILD_DIR) + "/" + script});
        return runAsUser(command);
    }
};

TEST_F(InstallAsUserTest, RecordsTheProgramInTheUsersHiveAndAMenuActionRunsIt) {
    const fs::path prefix = userHome() / ".local";
    auto result = installAsUser(prefix, "code/cmake_install.cmake");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output.find("CMake Warning"), std::string::npos) << result.output;
    EXPECT_FALSE(fs::exists(root() / "machine"));
    {
        trmtest::ScopedEnv config("XDG_CONFIG_HOME", (userHome() / ".config").string());
        EXPECT_EQ(utf8(readInstalledExePath()), (prefix / "bin/Trimora").string());
        PPSettings settings(SettingsTypeShell, nullptr);
        settings.setSuppressProfilePrompt(true);
        settings.save();
    }
    const fs::path original = photo(userHome() / "docs", "holiday photo.jpg");
    giveUserTheirHome();

    result = runAsUser({(prefix / "bin/trimora-shell").string(), "copies", original.string()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const fs::path copy = userHome() / "docs" / "holiday photo (Trimora Copy).jpg";
    ASSERT_TRUE(fs::exists(copy)) << result.output;
    EXPECT_LT(fs::file_size(copy), fs::file_size(original));

    // Where the user's own hive cannot be written either, the install fails and says why.
    const fs::path lockedOut = root() / "not the users";
    result = installAsUser(prefix, "code/shellext/host/cmake_install.cmake", {"XDG_CONFIG_HOME=" + lockedOut.string()});
    EXPECT_NE(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("cannot write " + (lockedOut / "Alderwyn/registry/HKCU.json").string() +
                                 ": Access is denied."),
              std::string::npos)
        << result.output;
}

} // namespace
