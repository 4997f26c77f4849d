/*
 * Runs placement copies through the os layer and keeps what the last one reported. Both public
 * copy calls go through one private step, which overwrites the stored error and hands the stored
 * narrowing to the os layer, so a caller reads those two before starting another copy. Existence
 * checks leave both untouched.
 */
#include "workflow/placement/FileManager.h"

#include <chrono>
#include <thread>

#include "platform/os/Files.h"

namespace {
// 24 waits of 200 ms allow 25 attempts and about 4.8 s of sleeping, all on the calling thread.
constexpr int kSharingRetries = 24;
constexpr auto kSharingWait = std::chrono::milliseconds(200);
} // namespace

bool FileManager::copyFile(const std::u16string& source, const std::u16string& destination, bool failIfExists) {
    return copy(source, destination, failIfExists, source);
}

bool FileManager::copyFileRetrying(const std::u16string& source, const std::u16string& destination,
                                   bool failIfExists, const std::u16string& permissionsFrom) {
    for (int waits = 0;; ++waits) {
        if (copy(source, destination, failIfExists, permissionsFrom))
            return true;
        // The 25th failure returns without another sleep; a different error returns at once and
        // stays in lastError_.
        if (lastError_.getErrorCode() != os::hresultFromWin32(os::ERROR_SHARING_VIOLATION) || waits == kSharingRetries)
            return false;
        std::this_thread::sleep_for(kSharingWait);
    }
}

bool FileManager::copy(const std::u16string& source, const std::u16string& destination, bool failIfExists,
                       const std::u16string& permissionsFrom) {
    const os::Win32Error err = os::copyFile(source, destination, failIfExists, permissionsFrom, &accessNarrowed_);
    lastError_ = HRESULTErrorDetail(os::hresultFromWin32(static_cast<long>(err)));
    return err == os::ERROR_SUCCESS_;
}

bool FileManager::fileExists(const std::u16string& path) {
    os::FileInfo info;
    return os::fileInfo(path, info) == os::ERROR_SUCCESS_;
}

std::u16string FileManager::documentsFolder() { return os::documentsFolder(); }
