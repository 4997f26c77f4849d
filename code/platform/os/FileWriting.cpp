/*
 * Writes files so that a target shows up complete or not at all: data goes to a temporary sibling,
 * is synced, gets its metadata and is then moved to the target. copyFile fills the sibling from
 * another file, writeFileThroughSibling from a callback, and both end in placeFile; placeArchive
 * is a like last step with archive rules for the mode. A LiveTemporary covers the sibling while it
 * is written and is released before placing or removal. When a step fails, the sibling is unlinked
 * and the target is left as it was.
 */
#include "platform/os/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/FaultInjection.h"
#include "platform/os/Files_p.h"
#include "platform/os/LiveTemporary.h"
#include "platform/os/Text.h"

namespace os {

using detail::failWith;
using detail::lastError;
using detail::parentOf;
using detail::writeAll;

namespace {

// The longest suffix the layer adds to a file's name: ".trm", 8 hexadecimal digits and ".part" of
// a temporary sibling (a trash record adds at most ".9999.trashinfo").
constexpr std::size_t kLongestNameSuffix = 17;
constexpr std::size_t kMaxNameBytes = 255;

// A name beside the target that nobody else uses, for write-then-rename.
std::string siblingTempName(const std::string& target) {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".trm%08llx.part", static_cast<unsigned long long>(rng() & 0xFFFFFFFFu));
    // A target whose name is near the limit lends the sibling only the start of it: the sibling
    // is never seen by name, it only has to be new beside the target.
    const std::size_t nameStart = target.rfind('/') + 1; // 0 without a folder
    // The suffix takes 17 bytes, so 238 are left: a 250-byte name lends its first 238, a short one
    // is used whole.
    const std::size_t room = kMaxNameBytes - std::strlen(suffix);
    return target.substr(0, nameStart + std::min(target.size() - nameStart, room)) + suffix;
}

Win32Error syncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    // Best effort: a folder that cannot be opened or synced does not turn a finished write into an
    // error.
    return ERROR_SUCCESS_;
}

} // namespace

bool fileNameFits(std::u16string_view name) {
    const std::optional<std::string> bytes = utf16EscapedToBytes(name);
    // The name alone may take 255 - 17 = 238 bytes, counted after conversion, not in UTF-16 units;
    // a name that cannot be converted does not fit.
    return bytes && bytes->size() + kLongestNameSuffix <= kMaxNameBytes;
}

Win32Error copyFile(std::u16string_view from, std::u16string_view to, bool failIfExists,
                    std::u16string_view permissionsFrom, AccessNarrowing* narrowed) {
    // Reset before the first return, so a failed copy does not show an earlier call's result.
    if (narrowed)
        *narrowed = {};
    const std::string a = nativePath(from), b = nativePath(to);
    if (a.empty() || b.empty())
        return ERROR_INVALID_NAME;
    if (Win32Error e = failWith(FaultPoint::OpenFile))
        return e;
    int in = detail::openRegularFile(a, O_RDONLY);
    if (in < 0)
        return lastError(a);
    const std::string temp = siblingTempName(b);
    // O_EXCL refuses a name already in use, and 0600 keeps the half-written copy private until
    // placeFile sets the final metadata.
    int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        Win32Error e = lastError(temp);
        ::close(in);
        return e;
    }
    LiveTemporary live(fromNativePath(temp), LiveTemporary::Kind::File);
    Win32Error result = ERROR_SUCCESS_;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result = win32FromErrno(errno);
            break;
        }
        if (n == 0)
            break;
        if ((result = writeAll(out, buffer, static_cast<std::size_t>(n))) != ERROR_SUCCESS_)
            break;
    }
    // One sync for the whole copy, not one per piece.
    if (result == ERROR_SUCCESS_ && ::fsync(out) != 0)
        result = win32FromErrno(errno);
    ::close(in);
    // Some file systems report a write error only at close; an earlier error is kept.
    if (::close(out) != 0 && result == ERROR_SUCCESS_)
        result = win32FromErrno(errno);
    live.release();
    if (result == ERROR_SUCCESS_) {
        // With failIfExists the target is tested only here, after the copying, as part of the move
        // itself.
        result = placeFile(fromNativePath(temp), to, !failIfExists, permissionsFrom, narrowed);
        if (result == ERROR_ALREADY_EXISTS)
            result = ERROR_FILE_EXISTS;
    }
    if (result != ERROR_SUCCESS_)
        ::unlink(temp.c_str());
    return result;
}

Win32Error placeFile(std::u16string_view written, std::u16string_view target, bool replaceExisting,
                     std::u16string_view permissionsFrom, AccessNarrowing* narrowed) {
    AccessNarrowing lost;
    if (narrowed)
        *narrowed = {};
    const std::string from = nativePath(written), to = nativePath(target);
    if (from.empty() || to.empty())
        return ERROR_INVALID_NAME;
    struct stat st;
    // An existing target is its own model; permissionsFrom counts only for a new one.
    const std::string source = ::stat(to.c_str(), &st) == 0 ? to : nativePath(permissionsFrom);
    // Metadata goes on before the move, so the target does not appear with the temporary's 0600
    // first.
    if (Win32Error e =
            source.empty() ? detail::setNewFileMode(from) : detail::carryMetadata(source, from, lost))
        return e;
    if (narrowed)
        *narrowed = lost;
    return replaceExisting ? moveFileReplace(written, target) : moveFileNoReplace(written, target);
}

Win32Error placeArchive(std::u16string_view written, std::u16string_view target, bool replaceExisting,
                        const std::vector<std::u16string>& heldFiles) {
    const std::string from = nativePath(written), to = nativePath(target);
    std::vector<std::string> held;
    for (const auto& path : heldFiles)
        held.push_back(nativePath(path));
    if (from.empty() || to.empty())
        return ERROR_INVALID_NAME;
    if (Win32Error e = detail::setArchiveMode(from, to, held))
        return e;
    return replaceExisting ? moveFileReplace(written, target) : moveFileNoReplace(written, target);
}

Win32Error writeFileAtomically(std::u16string_view path, std::string_view bytes) {
    return writeFileThroughSibling(path, [&](std::FILE* file) {
        // A short count is a failure, with the cause in errno; empty bytes write nothing and count
        // as success.
        return writeBytes(file, bytes.data(), bytes.size()) == bytes.size() ? ERROR_SUCCESS_ : win32FromErrno(errno);
    });
}

Win32Error writeFileThroughSibling(std::u16string_view path, const std::function<Win32Error(std::FILE*)>& fill) {
    const std::string target = nativePath(path);
    if (target.empty())
        return ERROR_INVALID_NAME;
    if (Win32Error e = failWith(FaultPoint::OpenFile))
        return e;
    const std::string temp = siblingTempName(target);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return lastError(temp);
    LiveTemporary live(fromNativePath(temp), LiveTemporary::Kind::File);
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        const Win32Error e = win32FromErrno(errno);
        ::close(fd);
        live.release();
        ::unlink(temp.c_str());
        return e;
    }
    Win32Error result = ERROR_SUCCESS_;
    try {
        // fill must leave the stream open, since it is flushed and closed below.
        result = fill(file);
    } catch (...) {
        std::fclose(file);
        live.release();
        ::unlink(temp.c_str());
        throw;
    }
    // fflush hands the stream's buffer to the kernel and fsync then puts it on disk; the move must
    // wait for both, or a crash could leave an empty target.
    if (result == ERROR_SUCCESS_ && (std::fflush(file) != 0 || ::fsync(fd) != 0))
        result = win32FromErrno(errno);
    if (std::fclose(file) != 0 && result == ERROR_SUCCESS_)
        result = win32FromErrno(errno);
    live.release();
    if (result == ERROR_SUCCESS_)
        result = placeFile(fromNativePath(temp), path, true);
    if (result != ERROR_SUCCESS_)
        ::unlink(temp.c_str());
    else
        syncDirectory(parentOf(target));
    return result;
}

} // namespace os
