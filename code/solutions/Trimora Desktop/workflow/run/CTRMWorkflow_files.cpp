// The file list of a run, the list file and the Explorer preparation.
#include "workflow/run/CTRMWorkflow.h"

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
#include "workflow/common/ZipName.h"
#include "workflow/filelist/ListFile.h"

using qvutils::decimalText;

namespace {

constexpr int kButtonAddFirstFiles = 200;
constexpr int kButtonAddNone = 201;

[[noreturn]] void failWorkFolder(const std::u16string& where, os::Win32Error err) {
    throw IOException(new StringErrorDetail(WorkFolder::failureText(where, err)));
}

// Why a file-manager action leaves the path out: a folder, or something there that is no regular
// file (a FIFO, a socket, a device, also through a link). 0 for a file, and for a path where
// nothing is found (its row says so).
int notAFileReason(const std::u16string& path) {
    os::FileInfo info;
    if (os::fileInfo(path, info) != os::ERROR_SUCCESS_ || info.isRegularFile)
        return 0;
    return info.isDirectory ? IDS_REASON_A_FOLDER : IDS_REASON_NOT_A_FILE;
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
    // A notice: the other files are added whatever the answer, so there is nothing to cancel.
    notice.commonButtons = {.ok = true, .cancel = false};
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

bool CTRMWorkflow::isOutlook() const {
    return settingsType_ == SettingsTypeOutlook || settingsType_ == SettingsTypeOutlookEnhancedIntegration;
}

void CTRMWorkflow::discardListFile() {
    // Outlook's list stays as the channel back to the add-in; a list the caller named elsewhere
    // is the caller's.
    if (!isOutlook() && isTemporaryListFile(run_.listFile))
        os::deleteFile(run_.listFile);
}

std::vector<std::u16string> CTRMWorkflow::readFileList() {
    const qvutils::ScopeGuard cleanUp([this] { discardListFile(); });
    std::vector<std::u16string> paths;
    try {
        paths = run_.listFile.empty() ? std::exchange(argumentList_, {}) : readListFile(run_.listFile);
    } catch (const ListFileException&) {
        // A program that started us (a mail client's add-in, the Office add-in) waits for our exit
        // code, not for a message box nobody answers: its list gives no files.
        if (launchMode_ == LaunchModeEmailClient || launchMode_ == LaunchModeRibbonAddin)
            return {};
        throw;
    }
    if (isOutlook()) {
        if (!paths.empty()) {
            run_.zipTarget = paths.front();
            paths.erase(paths.begin());
        }
        run_.listedPaths = paths;
    } else if (launchMode_ == LaunchModeShell) {
        leaveOutNonFiles(paths);
        if (isExplorerZipOrEmail() && !paths.empty())
            prepareExplorerCopies(paths);
    }
    return paths;
}

void CTRMWorkflow::leaveOutNonFiles(std::vector<std::u16string>& paths) {
    std::u16string leftOut;
    std::erase_if(paths, [&leftOut](const std::u16string& path) {
        const int reason = notAFileReason(path);
        if (reason != 0)
            leftOut += (leftOut.empty() ? u"" : u"\n") +
                       formatMessage(loadString(IDS_LEFT_OUT_ITEM), {path, loadString(reason)});
        return reason != 0;
    });
    if (leftOut.empty())
        return;
    TaskDialogRequest notice;
    notice.title = formatMessage(loadString(IDS_PRODUCT_TITLE), {kMajorVersionText});
    notice.mainInstruction = loadString(IDS_NOT_FILES_LEFT_OUT);
    notice.content = leftOut;
    notice.icon = TaskDialogIconWarning;
    notice.commonButtons = {.ok = true, .cancel = false};
    windows_.showTaskDialog(parentWindow_ ? parentWindow_ : mainWindow_, notice);
}

void CTRMWorkflow::prepareExplorerCopies(std::vector<std::u16string>& paths) {
    const std::u16string workFolder = makeTempFolder();
    if (shellAction_ == ShellActionOptimizeZip || shellAction_ == ShellActionZip) {
        const std::u16string zip = askZipFileName(paths.front());
        if (zip.empty()) {
            paths.clear(); // nothing is done
            run_.workFolder.remove();
            return;
        }
        run_.zipTarget = zip;
    } else {
        run_.zipFolder = qvutils::join(workFolder, u"Zip");
        if (const os::Win32Error err = os::createDirectory(run_.zipFolder, 0700))
            failWorkFolder(run_.zipFolder, err);
        run_.zipTarget = makeZipName(run_.zipFolder, paths.front());
    }
    run_.listedOriginals = paths;
    paths = copyToFolder(paths, workFolder);
    run_.listedPaths = paths;
}

std::u16string CTRMWorkflow::makeTempFolder() {
    if (const os::Win32Error err = run_.workFolder.create())
        failWorkFolder(os::tempDirectory(), err);
    return run_.workFolder.path();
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
        // A copy is as private as its original, so the zip made of the copies is too. A failed copy
        // fails its file later ("file doesn't exist").
        os::copyFile(path, destination, true, path);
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
