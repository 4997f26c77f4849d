// One file of a run: where it comes from, where its result went, and what happened to it. Held
// through shared pointers by the run's list, the progress controller and the list rows; used on
// the main thread (a worker reaches it only through the progress controller).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "fileicons/FileIconSource.h"
#include "platform/os/AccessNarrowing.h"

enum OptimizeStatus : int {
    OptimizeStatusNotProcessed = 0,
    OptimizeStatusOptimized = 1,
    OptimizeStatusFailed = 2,      // with a message
    OptimizeStatusNotReduced = 3,
    OptimizeStatusCancelled = 4,   // also a file skipped by the collision answer
    OptimizeStatusRunning = 5,
    OptimizeStatusError = 6,
};

// Set for every entry just before a run: what stands at the places its output will take.
enum DestinationState : int {
    DestinationFree = 0,
    DestinationCopyExists = 1,          // the optimised copy's path exists
    DestinationBackupExists = 2,        // the backup's path exists
    DestinationSameNameInRun = 3,       // single folder: an earlier entry has the same file name
    DestinationCopyExistsSameName = 4,  // 1 and 3
    DestinationBackupExistsSameName = 5, // 2 and 3
};

struct FileToOptimize {
    // The list rows draw the file's picture through the run's icon cache (none: no thumbnails).
    explicit FileToOptimize(std::u16string path, FileIconCache* iconCache = nullptr);

    // The optimised size and the reduction it gives against the original size.
    void setOptimizedSize(std::uint64_t size);

    std::u16string sourcePath;
    std::u16string outputPath;
    std::u16string backupPath;
    std::u16string statusText;
    std::uint64_t optimizedSize = 0;
    std::uint64_t originalSize = 0; // when added; 0 for a file that was not found
    double reduction = 0.0;         // percent
    int status = OptimizeStatusNotProcessed;
    bool hasEmbeddedContent = false;
    bool embeddedObjectsFlattened = false;
    bool picturesOverMetadataLimit = false; // some pictures were left for their metadata
    // Who lost the access the original gave them on the result or the backup.
    os::AccessNarrowing accessNarrowed{};
    int destinationState = DestinationFree;
    std::shared_ptr<FileIconSource> iconSource;
};

// The size of the file; 0 when it does not exist or is no file.
std::uint64_t fileSizeOf(const std::u16string& path);
