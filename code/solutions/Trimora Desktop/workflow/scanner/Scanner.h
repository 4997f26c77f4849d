// Collects, by file kind, every file below the ticked folders that the program can optimise, on
// a worker thread of its own. Hidden entries (names beginning with ".") are passed over, a link
// back to a folder being walked is not followed, the walk goes at most kMaxDepth folders deep,
// and a folder that cannot be read is passed over and counted. setStop(true) ends the walk
// before the next folder entry; a stopped scan gives no notice.
//
// Threads: start, stopAndWait, clear and the queries belong to the main thread and are used
// while no walk runs (before start, after stopAndWait, or in scanFinished). scanFinished reaches
// the events sink through postToMainThread, a queued call that never waits, so a main thread
// waiting in stopAndWait cannot deadlock with it.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "workflow/scanner/IFoldersPagePresenter.h"
#include "workflow/scanner/IScanner.h"

class Scanner : public IScanner {
public:
    using PostToMainThread = std::function<void(std::function<void()>)>;
    static constexpr int kMaxDepth = 64;

    Scanner(std::shared_ptr<IFoldersPagePresenter> folderSource, PostToMainThread postToMainThread);
    // Stops a walk that still runs and waits for it.
    ~Scanner() override;
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    // Held weakly: the sink (the scanning page) holds the scanner.
    void setEvents(const std::shared_ptr<IScannerEvents>& events) { events_ = events; }

    // Takes the ticked folders from the source, clears, and starts run on a new thread. False
    // when no thread could be made (nothing runs then).
    bool start();
    void stopAndWait();

    // Reads the folder source now (main thread); run walks this list.
    void takeFolderList();

    void clear() override;
    void setStop(bool stop) override;
    void run() override;
    std::vector<std::u16string> filesOfKinds(const std::vector<int>& kinds) const override;
    std::map<int, std::size_t> countsByKind() const override;
    std::size_t totalCount() const override;

    // Folders of the last scan that could not be read.
    std::size_t unreadableFolders() const { return unreadableFolders_; }

private:
    class Walk;

    std::shared_ptr<IFoldersPagePresenter> folderSource_;
    PostToMainThread postToMainThread_;
    std::vector<FolderItem> folderList_;
    std::weak_ptr<IScannerEvents> events_;
    // One flag per run, so a notice still queued from a stopped run is dropped.
    std::shared_ptr<std::atomic<bool>> stop_;
    std::map<int, std::set<std::u16string>> filesByKind_;
    std::atomic<std::size_t> unreadableFolders_{0};
    std::thread thread_;
};
