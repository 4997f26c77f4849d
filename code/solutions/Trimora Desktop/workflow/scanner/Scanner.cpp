/*
 * Walks the ticked folders on a worker thread and files each path under the kind its extension
 * names. start ends the previous run, copies the folder list, empties the result and makes a new
 * stop flag, all before the new thread exists; run then gives each folder to a Walk, which writes
 * straight into filesByKind_. No lock guards that map, so the queries have to wait until the walk
 * is over. Posting the notice is the last act of a run, after its last write.
 */
#include "workflow/scanner/Scanner.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/os/Files.h"
#include "platform/os/Mounts.h"
#include "settings/constants/ExtensionTable.h"
#include "utils/PathUtils.h"

namespace fs = std::filesystem;

namespace {

constexpr int kOfferedKinds[] = {FileKindPowerPoint, FileKindWord, FileKindExcel, FileKindJPEG,
                                 FileKindPDF,        FileKindPNG,  FileKindTIFF};

// Asked of the entries of a folder, not of the ticked folder itself: a ticked ".x" is walked.
bool isHidden(std::u16string_view name) {
    return !name.empty() && name.front() == u'.';
}

} // namespace

// One run over the folder list; every step answers false once the stop flag is seen.
class Scanner::Walk {
public:
    // The mounts are read once per run, so one made during the walk is not noticed.
    Walk(Scanner& scanner, const std::atomic<bool>& stop) : scanner_(scanner), stop_(stop) {
        for (const std::u16string& folder : os::pseudoFileSystemFolders(os::readMountInfo()))
            pseudoFolders_.insert(fs::path(os::nativePath(folder)));
    }

    // The folder's files; its subfolders too when asked for, from the same listing.
    bool scanFolder(const std::u16string& folder, std::vector<std::u16string>* subfolders = nullptr) {
        // A ticked folder that is gone adds nothing and is not counted as unreadable.
        if (!os::isDirectory(folder))
            return !stopped();
        std::vector<std::u16string> names;
        if (os::listDirectory(folder, names) != os::ERROR_SUCCESS_)
            return unreadable();
        for (const std::u16string& name : names) {
            if (stopped())
                return false;
            if (isHidden(name))
                continue;
            // A link is judged by what it points to; a dangling one has no status and is passed over.
            std::u16string path = qvutils::join(folder, name);
            os::FileInfo info;
            if (os::fileInfo(path, info) != os::ERROR_SUCCESS_)
                continue;
            if (info.isRegularFile) {
                if (const int kind = fileKindForExtension(path); kind != FileKindNone)
                    scanner_.filesByKind_[kind].insert(std::move(path));
            } else if (subfolders && info.isDirectory) {
                subfolders->push_back(std::move(path));
            }
        }
        return !stopped();
    }

    // The ticked folder has depth 0, so one at depth 64 is still scanned and one at 65 is not. The
    // pseudo file system check spares depth 0: such a folder is walked when it was ticked itself.
    bool scanTree(const std::u16string& folder, int depth) {
        if (stopped())
            return false;
        if (!os::isDirectory(folder))
            return true;
        // A link back to a folder above us would never end.
        std::error_code ec;
        fs::path real = fs::canonical(fs::path(os::nativePath(folder)), ec);
        // The kernel's and the devices' pseudo file systems hold no files to add (a tree from "/").
        if (ec || depth > kMaxDepth || (depth > 0 && pseudoFolders_.contains(real)) || !walking_.insert(real).second)
            return true;
        // The listing is complete before the first descent, and a folder's own files are filed
        // before those of its subfolders. After a failed listing this stays empty and the walk
        // goes on with the next folder.
        std::vector<std::u16string> subfolders;
        bool goOn = scanFolder(folder, &subfolders);
        for (std::size_t i = 0; goOn && i < subfolders.size(); ++i)
            goOn = scanTree(subfolders[i], depth + 1);
        // walking_ holds just the folders from the ticked one down to here. Without the erase, a
        // folder reached a second time by a sibling link would be skipped, though that is no loop.
        walking_.erase(real);
        return goOn;
    }

private:
    bool stopped() const { return stop_.load(); }

    bool unreadable() {
        ++scanner_.unreadableFolders_;
        return !stopped();
    }

    Scanner& scanner_;
    const std::atomic<bool>& stop_;
    std::set<fs::path> walking_;
    std::set<fs::path> pseudoFolders_;
};

Scanner::Scanner(std::shared_ptr<IFoldersPagePresenter> folderSource, PostToMainThread postToMainThread)
    : folderSource_(std::move(folderSource)), postToMainThread_(std::move(postToMainThread)),
      stop_(std::make_shared<std::atomic<bool>>(false)) {
    for (int kind : kOfferedKinds)
        filesByKind_[kind];
}

Scanner::~Scanner() {
    stopAndWait();
}

bool Scanner::start() {
    // Has to come first: the old thread reads folderList_ and stop_ and writes filesByKind_
    // without a lock. Assigning to a thread_ that is still joinable would also end the program.
    stopAndWait();
    takeFolderList();
    clear();
    stop_ = std::make_shared<std::atomic<bool>>(false);
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void Scanner::stopAndWait() {
    setStop(true);
    // A thread that has run to its end stays joinable until joined; before the first start there
    // is none.
    if (thread_.joinable())
        thread_.join();
}

void Scanner::takeFolderList() {
    folderList_.clear();
    folderSource_->reset();
    for (FolderItem item = folderSource_->nextFolder(); !item.done; item = folderSource_->nextFolder())
        folderList_.push_back(std::move(item));
}

void Scanner::clear() {
    for (auto& [kind, paths] : filesByKind_)
        paths.clear();
    unreadableFolders_ = 0;
}

void Scanner::setStop(bool stop) {
    stop_->exchange(stop);
}

void Scanner::run() {
    const std::shared_ptr<std::atomic<bool>> stop = stop_;
    try {
        Walk walk(*this, *stop);
        for (const FolderItem& item : folderList_) {
            if (item.path.empty())
                continue;
            // The second look at the flag catches a stop set after the walk's own last look.
            if (!(item.includeSubfolders ? walk.scanTree(item.path, 0) : walk.scanFolder(item.path)) || stop->load())
                return;
        }
    } catch (const std::exception&) {
        // Out of memory on a huge tree: what was found stays, and the wizard still hears the end.
    }
    // The call holds the flag and the weak sink but not the scanner, so it may still be queued
    // when the scanner is gone; the destructor has set the flag by then.
    postToMainThread_([stop, events = events_] {
        if (auto sink = events.lock(); sink && !stop->load())
            sink->scanFinished();
    });
}

std::vector<std::u16string> Scanner::filesOfKinds(const std::vector<int>& kinds) const {
    // at throws here for an unknown kind, before any path is copied. A kind given twice yields its
    // paths twice.
    std::size_t total = 0;
    for (int kind : kinds)
        total += filesByKind_.at(kind).size();
    std::vector<std::u16string> files;
    files.reserve(total);
    for (int kind : kinds) {
        const auto& paths = filesByKind_.at(kind);
        files.insert(files.end(), paths.begin(), paths.end());
    }
    return files;
}

std::map<int, std::size_t> Scanner::countsByKind() const {
    std::map<int, std::size_t> counts;
    for (const auto& [kind, paths] : filesByKind_)
        counts.emplace(kind, paths.size());
    return counts;
}

std::size_t Scanner::totalCount() const {
    std::size_t total = 0;
    for (const auto& [kind, paths] : filesByKind_)
        total += paths.size();
    return total;
}
