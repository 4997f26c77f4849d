/*
 * Adds up sizes and counts statuses over a run's entries. The entry sums use the sizes recorded in
 * the entries, while listedFilesSize and isJPEGFile go to the disk at the time of the call.
 */
#include "workflow/filelist/FileList.h"

#include <algorithm>

#include "engine/detect/DetectFileType.h"

std::uint64_t totalOriginalSize(const FileList& files) {
    std::uint64_t total = 0;
    for (const auto& file : files)
        total += file->originalSize;
    return total;
}

// Entries of 50000 reduced to 20000 and of 30000 without a result give 20000 + 30000 = 50000.
std::uint64_t totalResultSize(const FileList& files) {
    std::uint64_t total = 0;
    for (const auto& file : files)
        total += file->optimizedSize != 0 ? file->optimizedSize : file->originalSize;
    return total;
}

// A path listed twice counts twice; a missing one adds 0.
std::uint64_t listedFilesSize(const std::vector<std::u16string>& paths) {
    std::uint64_t total = 0;
    for (const auto& path : paths)
        total += fileSizeOf(path);
    return total;
}

int countProblemFiles(const FileList& files) {
    return static_cast<int>(std::count_if(files.begin(), files.end(), [](const auto& file) {
        return file->status == OptimizeStatusFailed || file->status == OptimizeStatusNotReduced ||
               file->status == OptimizeStatusCancelled;
    }));
}

// Relies on the enum's order: the final statuses are the block 1 to 4, so 0, 5 and 6 count here.
int countUnfinishedFiles(const FileList& files) {
    return static_cast<int>(std::count_if(files.begin(), files.end(), [](const auto& file) {
        return file->status < OptimizeStatusOptimized || file->status > OptimizeStatusCancelled;
    }));
}

bool isJPEGFile(const std::u16string& path) {
    try {
        return DetectFileType(path).getFileType() == DetectFileType::JPEG;
    } catch (...) {
        return false;
    }
}
