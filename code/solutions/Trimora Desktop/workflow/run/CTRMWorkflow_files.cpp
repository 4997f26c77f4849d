// The file list of a run, the list file and the Explorer preparation.
#include "workflow/run/CTRMWorkflow.h"

#include <chrono>
#include <unordered_set>
#include <utility>

#include "help/HelpTopics.h"
#include "platform/os/Files.h"
#include "settings/constants/ExtensionTable.h"
#include "settings/constants/RegistryNames.h"
#include "settings/constants/StringResources.h"
#include "settings/object/Registry.h"
#include "settings/store/RegistryAccess.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"
#include "strings/ProductVersion.h"
#include "utils/PathUtils.h"
#include "utils/ScopeGuard.h"
#include "utils/TextConversion.h"
#include "workflow/common/FolderEntries.h"
#include "workflow/common/Uuid.h"
#include "workflow/common/ZipName.h"
#include "workflow/filelist/ListFile.h"

using qvutils::decimalText;

namespace {

constexpr int kButtonAddFirstFiles = 200;
constexpr int kButtonAddNone = 201;
// Each attempt draws a new name; a temporary folder that refuses this many is not writable.
constexpr int kWorkFolderAttempts = 16;
// A work folder left for the mail program is removed by the first start after this age.
constexpr std::int64_t kStaleWorkFolderNs = 24LL * 3600 * 1000000000;

// "TRM" and a UUID in lower-case text, as makeTempFolder names them.
bool isWorkFolderName(std::u16string_view name) {
    if (name.size() != 39 || !name.starts_with(u"TRM"))
        return false;
    for (std::size_t i = 3; i < name.size(); ++i) {
        const char16_t c = name[i];
        const bool dash = i == 11 || i == 16 || i == 21 || i == 26;
        if (dash ? c != u'-' : !((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}


[[noreturn]] void failWorkFolder(const std::u16string& where, os::Win32Error err) {
    throw IOException(new StringErrorDetail(formatMessage(
        loadString(IDS_WORK_FOLDER_FAILED), {where, HRESULTErrorDetail(os::hresultFromWin32(err)).getDescription()})));
}

} // namespace

int CTRMWorkflow::addFiles(WindowHandle parent, const std::vector<std::u16string>& paths, bool warnAboutSubfolders) {
    std::unordered_set<std::u16string> listed;
    for (const auto& file : run_.files)
        listed.insert(file->sourcePath);
    std::vector<std::u16string> accepted;
    for (const auto& path : paths)
        if (!listed.contains(path) && !pathIsFolder(path) && isSupportedExtension(path))
            accepted.push_back(path);
    if (accepted.empty() || run_.files.size() >= kMaxFiles)
        return 0;

    const std::size_t room = kMaxFiles - run_.files.size();
    if (accepted.size() > room) {
        TaskDialogRequest question;
        question.title = formatMessage(loadString(IDS_TOO_MANY_FILES_TITLE), {kMajorVersionText});
        question.mainInstruction = loadString(IDS_FILE_LIMIT_EXCEEDED);
        question.content =
            formatMessage(loadString(IDS_TOO_MANY_FILES_CONTENT), {decimalText(kMaxFiles), decimalText(kMaxFiles), decimalText(room)});
        question.footer = formatMessage(loadString(IDS_TOO_MANY_FILES_FOOTER), {kHelpTopicFileLimit});
        question.buttons = {{kButtonAddFirstFiles, formatMessage(loadString(IDS_TOO_MANY_FILES_CONTINUE), {decimalText(room)})},
                            {kButtonAddNone, loadString(IDS_TOO_MANY_FILES_CANCEL)}};
        if (windows_.showTaskDialog(parent, question).button != kButtonAddFirstFiles)
            return 0;
        accepted.resize(room);
    }
    for (const auto& path : accepted)
        appendFile(path);
    warnSubfolders(parent, warnAboutSubfolders);
    return static_cast<int>(accepted.size());
}

void CTRMWorkflow::appendFile(const std::u16string& path) {
    run_.files.push_back(std::make_shared<FileToOptimize>(path, &fileIcons_));
}

void CTRMWorkflow::warnSubfolders(WindowHandle parent, bool warn) {
    if (!warn || Registry().disableWarningWhenAddingSubfolders)
        return;
    TaskDialogRequest notice;
    notice.title = formatMessage(loadString(IDS_SUBFOLDERS_TITLE), {kMajorVersionText});
    notice.mainInstruction = loadString(IDS_SUBFOLDERS_INSTRUCTION);
    notice.content = loadString(IDS_SUBFOLDERS_CONTENT);
    notice.verificationText = loadString(IDS_DONT_SHOW_AGAIN);
    if (!windows_.showTaskDialog(parent, notice).verificationChecked)
        return;
    RegistryAccess registry;
    if (registry.openForWrite(registryRootPath))
        registry.writeBool(regFlagDisableWarningWhenAddingSubfolders, true); // a failure only asks again
}

void CTRMWorkflow::removeFile(const std::u16string& path) {
    std::erase_if(run_.files, [&](const auto& file) { return file->sourcePath == path; });
}

std::shared_ptr<FileToOptimize> CTRMWorkflow::findFile(const std::u16string& path) const {
    for (const auto& file : run_.files)
        if (file->sourcePath == path)
            return file;
    return nullptr;
}

std::shared_ptr<FileToOptimize> CTRMWorkflow::getFile(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= run_.files.size())
        return nullptr;
    return run_.files[static_cast<std::size_t>(index)];
}

std::vector<std::u16string> CTRMWorkflow::readFileList() {
    const bool outlook = settingsType_ == SettingsTypeOutlook || settingsType_ == SettingsTypeOutlookEnhancedIntegration;
    // Outlook's list stays as the channel back to the add-in; a list the caller named elsewhere
    // is the caller's.
    const std::u16string listFile = run_.listFile;
    const qvutils::ScopeGuard cleanUp([&] {
        if (!outlook && isTemporaryListFile(listFile))
            os::deleteFile(listFile);
    });
    std::vector<std::u16string> paths = listFile.empty() ? std::exchange(argumentList_, {}) : readListFile(listFile);
    if (outlook) {
        if (!paths.empty()) {
            run_.zipTarget = paths.front();
            paths.erase(paths.begin());
        }
        run_.listedPaths = paths;
    } else if (isExplorerZipOrEmail()) {
        prepareExplorerCopies(paths);
    }
    return paths;
}

void CTRMWorkflow::prepareExplorerCopies(std::vector<std::u16string>& paths) {
    const std::u16string workFolder = makeTempFolder();
    if (shellAction_ == ShellActionOptimizeZip || shellAction_ == ShellActionZip) {
        const std::u16string zip = paths.empty() ? std::u16string() : askZipFileName(paths.front());
        if (zip.empty()) {
            paths.clear(); // nothing is done
            os::removeDirectory(workFolder);
            run_.workFolder.clear();
            return;
        }
        run_.zipTarget = zip;
    } else if (!paths.empty()) {
        run_.zipFolder = qvutils::join(workFolder, u"Zip");
        if (const os::Win32Error err = os::createDirectory(run_.zipFolder, 0700))
            failWorkFolder(run_.zipFolder, err);
        run_.zipTarget = makeZipName(run_.zipFolder, paths.front());
    }
    paths = copyToFolder(paths, workFolder);
    run_.listedPaths = paths;
}

void CTRMWorkflow::removeStaleWorkFolders() {
    const std::u16string temp = os::tempDirectory();
    std::vector<std::u16string> names;
    if (os::listDirectory(temp, names) != os::ERROR_SUCCESS_)
        return;
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    for (const auto& name : names) {
        os::FileInfo info;
        const std::u16string folder = temp + name;
        // The copies and the zip folder below them; failures leave it for a later start.
        if (isWorkFolderName(name) && os::fileInfo(folder, info) == os::ERROR_SUCCESS_ && info.isDirectory &&
            now - info.modifiedNs > kStaleWorkFolderNs)
            os::removeOwnFolderTree(folder, 1);
    }
}

std::u16string CTRMWorkflow::makeTempFolder() {
    // Copies of the user's documents: the folder is the user's alone, as the temporary folder is
    // on a desktop of one user.
    const std::u16string temp = os::tempDirectory();
    os::Win32Error err = os::ERROR_ACCESS_DENIED;
    for (int attempt = 0; attempt < kWorkFolderAttempts; ++attempt) {
        const auto uuid = newUuidText();
        if (!uuid)
            break;
        const std::u16string folder = temp + u"TRM" + *uuid;
        err = os::createDirectory(folder, 0700);
        if (err == os::ERROR_SUCCESS_) {
            run_.workFolder = folder;
            return folder;
        }
    }
    failWorkFolder(temp, err);
}

std::vector<std::u16string> CTRMWorkflow::copyToFolder(const std::vector<std::u16string>& paths,
                                                       const std::u16string& folder) {
    // Files of one name from different folders get numbered names instead of replacing each other;
    // a name given out stays taken even when its copy failed.
    std::unordered_set<std::u16string> given;
    std::vector<std::u16string> copies;
    for (const auto& path : paths) {
        const std::u16string destination =
            makeFreeName(folder, qvutils::stem(path), qvutils::extension(path),
                         [&](const std::u16string& name) { return given.contains(name) || os::exists(name); });
        given.insert(destination);
        os::copyFile(path, destination, true); // a failed copy fails its file later ("file doesn't exist")
        copies.push_back(destination);
    }
    return copies;
}

std::u16string CTRMWorkflow::askZipFileName(const std::u16string& firstPath) {
    SaveFileQuestion question;
    question.proposedPath = qvutils::join(qvutils::parent(firstPath), qvutils::stem(firstPath) + u".zip");
    question.filterName = loadString(IDS_ZIP_FILTER);
    question.pattern = u"*.zip";
    question.defaultExtension = u"zip";
    return windows_.askSaveFileName(mainWindow_, question);
}
