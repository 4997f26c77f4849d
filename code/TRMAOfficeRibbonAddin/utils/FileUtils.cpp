/*
 * Wraps the os layer's file calls into yes-or-no helpers for testing, removing and copying paths,
 * plus queries for size and write time. The retrying removals repeat the plain ones through one
 * shared loop, and the folder copy recurses with a depth count. The content copy works on open
 * file handles instead, so that it can overwrite a target in place and then restore its times.
 */
#include "TRMAOfficeRibbonAddin/utils/FileUtils.h"

#include <cerrno>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "TRMAOfficeRibbonAddin/utils/SystemErrors.h"
#include "platform/os/Files.h"
#include "utils/PathUtils.h"
#include "utils/ScopeGuard.h"

namespace {

// Folders nest no deeper than this: also what keeps a link to a parent from copying forever.
constexpr int kMaxFolderDepth = 64;
// FILETIME of 1970-01-01.
constexpr std::uint64_t kUnixEpochFileTime = 116444736000000000ull;

// Tries at least once, even with a zero limit, and sleeps only between attempts. Only the sleeps
// are counted, not the time an attempt takes: with a limit of 250 and an interval of 100 it tries
// at 0, 100, 200 and 300 ms, then gives up. An interval of zero or less means a single attempt, as
// the count would otherwise never grow.
bool retry(const std::function<bool()>& attempt, int timeLimitMs, int intervalMs) {
    for (int waited = 0;; waited += intervalMs) {
        if (attempt())
            return true;
        if (waited >= timeLimitMs || intervalMs <= 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
    }
}

// The first call has depth 0, so folders down to depth 64 are copied and one at 65 fails the whole
// copy. What was copied before a failure stays in the target.
bool copyFolderTreeAt(const std::u16string& source, const std::u16string& target, int depth) {
    std::vector<std::u16string> names;
    if (depth > kMaxFolderDepth || os::listDirectory(source, names) != os::ERROR_SUCCESS_)
        return false;
    // Made only after the names were read, so a new target directly inside its source is not in
    // the list and is not copied into itself.
    const os::Win32Error made = os::createDirectory(target);
    // A folder that is already there is accepted and filled further; a file of that name is a
    // failure.
    if (made != os::ERROR_SUCCESS_ && !(made == os::ERROR_ALREADY_EXISTS && os::isDirectory(target)))
        return false;
    for (const auto& name : names) {
        const std::u16string from = qvutils::join(source, name), to = qvutils::join(target, name);
        os::FileInfo info;
        if (os::fileInfo(from, info) != os::ERROR_SUCCESS_)
            return false;
        // An entry that is neither a folder nor a regular file, such as a socket, is passed over
        // without failing the copy.
        if (info.isDirectory ? !copyFolderTreeAt(from, to, depth + 1)
                             : info.isRegularFile && os::copyFile(from, to, false, from) != os::ERROR_SUCCESS_)
            return false;
    }
    return true;
}

// The source for reading, its access time left alone where the system lets this user.
int openWithoutAccessTime(const std::u16string& path) {
    const std::string native = os::nativePath(path);
    if (native.empty())
        return -1;
    const int fd = ::open(native.c_str(), O_RDONLY | O_NOATIME | O_CLOEXEC);
    // Linux refuses O_NOATIME with EPERM to a user who does not own the file, so only that error
    // leads to a second, plain open; other errors would just come again.
    return fd >= 0 || errno != EPERM ? fd : ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
}

} // namespace

bool pathExists(const std::u16string& path) {
    os::FileInfo info;
    return os::fileInfo(path, info) == os::ERROR_SUCCESS_;
}

bool removePath(const std::u16string& path) {
    // A link to a folder is a link: it goes, and the folder stays.
    const bool folder = os::isDirectory(path) && !os::isSymbolicLink(path);
    return (folder ? os::removeDirectory(path) : os::deleteFile(path)) == os::ERROR_SUCCESS_;
}

bool removeFolderTree(const std::u16string& path) {
    return os::isDirectory(path) && os::removeOwnFolderTree(path, kMaxFolderDepth) == os::ERROR_SUCCESS_;
}

bool removePathWithRetry(const std::u16string& path, int timeLimitMs, int intervalMs) {
    return retry([&] { return removePath(path); }, timeLimitMs, intervalMs);
}

bool removeFolderTreeWithRetry(const std::u16string& path, int timeLimitMs, int intervalMs) {
    return retry([&] { return removeFolderTree(path); }, timeLimitMs, intervalMs);
}

bool copyFolderTree(const std::u16string& source, const std::u16string& target) {
    return copyFolderTreeAt(source, target, 0);
}

std::int64_t fileSize(const std::u16string& path) {
    os::FileInfo info;
    if (const os::Win32Error e = os::fileInfo(path, info); e != os::ERROR_SUCCESS_)
        throwFileError(e, "Cannot read the size of", path);
    return info.size;
}

bool copyFileContentsKeepingTimes(const std::u16string& source, const std::u16string& target, std::size_t chunkBytes) {
    if (chunkBytes == 0)
        return false;
    const int in = openWithoutAccessTime(source);
    if (in < 0)
        return false;
    const qvutils::ScopeGuard closeIn([&] { ::close(in); });
    // "r+b" keeps an existing file and writes over it from the start; "w+b" is for a missing one,
    // which "r+b" would not create.
    std::FILE* out = os::openFile(target, os::exists(target) ? "r+b" : "w+b");
    if (!out)
        return false;
    const qvutils::ScopeGuard closeOut([&] { std::fclose(out); });
    // Taken before the first write, since writing changes the times that are to be put back.
    os::FileInfo before;
    if (os::fileInfo(target, before) != os::ERROR_SUCCESS_)
        return false;
    std::vector<char> chunk(chunkBytes);
    std::int64_t copied = 0;
    for (;;) {
        const ssize_t got = ::read(in, chunk.data(), chunk.size());
        // A signal can interrupt the read before any byte arrives; that is no error, and the read
        // is made again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (os::writeBytes(out, chunk.data(), static_cast<std::size_t>(got)) != static_cast<std::size_t>(got))
            return false;
        copied += got;
    }
    // The cut is needed because an existing target keeps its old tail: 4 bytes copied over a
    // 10-byte file must leave 4. The times come last, as writing and cutting would change them
    // again.
    return os::truncateAndSync(out, copied) == os::ERROR_SUCCESS_ &&
           os::setFileTimes(target, before.modifiedNs, before.accessedNs) == os::ERROR_SUCCESS_;
}

std::uint64_t lastModifiedTime(const std::u16string& path, std::u16string* errorText) {
    os::FileInfo info;
    if (const os::Win32Error e = os::fileInfo(path, info); e != os::ERROR_SUCCESS_) {
        if (errorText)
            *errorText += u"Unable to open file: " + systemErrorText(e);
        return 0;
    }
    // Nanoseconds become 100 ns units: one second after 1970 adds 10000000 and gives
    // 116444736010000000. Times before 1970 are negative, and the unsigned sum still comes out
    // right by wrapping around.
    return kUnixEpochFileTime + static_cast<std::uint64_t>(info.modifiedNs / 100);
}
