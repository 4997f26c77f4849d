/*
 * Creates, lists and removes folders given as UTF-16 paths, answering with Win32 error codes. The
 * functions that touch the disk first convert the path with nativePath and treat an empty result
 * as a path that cannot be used. Age-based clean-up runs from removeOldOwnFolders, which filters
 * the names from listDirectory, to removeOwnFolderTree, which empties a folder through open
 * descriptors and leaves the folder itself to removeDirectory.
 */
#include "platform/os/Files.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/Files_p.h"

namespace os {

using detail::failWith;
using detail::lastError;

Win32Error createDirectory(std::u16string_view path, unsigned mode) {
    if (Win32Error e = failWith(FaultPoint::CreateDirectory))
        return e;
    const std::string native = nativePath(path);
    if (native.empty())
        return ERROR_INVALID_NAME;
    // EEXIST comes back for anything that already has the name, a file included, so a caller that
    // needs a folder there must check with isDirectory.
    if (::mkdir(native.c_str(), static_cast<mode_t>(mode)) != 0)
        return errno == EEXIST ? ERROR_ALREADY_EXISTS : lastError(native);
    return ERROR_SUCCESS_;
}

// Recurses to the parent first, then creates the last part. For "/a/b/" the slash is trimmed, "/a"
// is handled by the recursion (its only slash is at 0, which ends it), then "/a/b" is made.
Win32Error createDirectories(std::u16string_view path) {
    std::u16string p(path);
    while (p.size() > 1 && p.back() == u'/')
        p.pop_back();
    if (p.empty() || isDirectory(p))
        return ERROR_SUCCESS_;
    const auto slash = p.find_last_of(u'/');
    if (slash != std::u16string::npos && slash > 0) {
        if (Win32Error e = createDirectories(p.substr(0, slash)))
            return e;
    }
    Win32Error e = createDirectory(p);
    // Another process may create the folder between the isDirectory test and mkdir; that counts as
    // success, but a file of that name does not.
    return (e == ERROR_ALREADY_EXISTS && isDirectory(p)) ? ERROR_SUCCESS_ : e;
}

Win32Error removeDirectory(std::u16string_view path) {
    const std::string native = nativePath(path);
    if (native.empty() || ::rmdir(native.c_str()) != 0)
        return native.empty() ? ERROR_PATH_NOT_FOUND : lastError(native);
    return ERROR_SUCCESS_;
}

namespace {

// The entries of the open folder (taken over), removed; subfolders only while depth remains.
int removeFolderContents(int folder, int depth) {
    // On success the stream owns the descriptor and closedir closes it; on failure it is still
    // ours to close, with errno saved before close can change it.
    DIR* dir = ::fdopendir(folder);
    if (!dir) {
        const int err = errno;
        ::close(folder);
        return err;
    }
    // The first error is kept while the loop goes on, so one stubborn entry does not stop the
    // others from being removed.
    int first = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st;
        // Links are not followed: a link to a folder is no directory here, so the link itself is
        // unlinked and its target stays.
        if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            first = first ? first : errno;
            continue;
        }
        int err = 0;
        if (!S_ISDIR(st.st_mode)) {
            err = ::unlinkat(::dirfd(dir), name.c_str(), 0) == 0 ? 0 : errno;
        } else if (depth <= 0) {
            // With a depth of 1 the files of a direct subfolder still go, but a folder inside that
            // one is reported as ENOTEMPTY and left.
            err = ENOTEMPTY;
        } else {
            const int sub = ::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            err = sub < 0 ? errno : removeFolderContents(sub, depth - 1);
            if (err == 0 && ::unlinkat(::dirfd(dir), name.c_str(), AT_REMOVEDIR) != 0)
                err = errno;
        }
        first = first ? first : err;
    }
    ::closedir(dir);
    return first;
}

} // namespace

Win32Error removeOwnFolderTree(std::u16string_view path, int maxDepth) {
    if (Win32Error e = failWith(FaultPoint::Delete))
        return e;
    const std::string native = nativePath(path);
    if (native.empty())
        return ERROR_PATH_NOT_FOUND;
    const int folder = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // A link or a non-folder at the path is refused rather than followed.
    if (folder < 0)
        return errno == ELOOP || errno == ENOTDIR ? ERROR_ACCESS_DENIED : lastError(native);
    struct stat st;
    // Ownership is checked on the open descriptor, so it concerns the very folder that is emptied
    // next.
    if (::fstat(folder, &st) != 0 || st.st_uid != ::geteuid()) {
        ::close(folder);
        return ERROR_ACCESS_DENIED;
    }
    if (const int err = removeFolderContents(folder, maxDepth))
        return win32FromErrno(err);
    return removeDirectory(path);
}

void removeOldOwnFolders(std::u16string_view folder, const std::function<bool(std::u16string_view name)>& isOurs,
                         std::int64_t olderThanNs, int maxDepth) {
    std::vector<std::u16string> names;
    if (listDirectory(folder, names) != ERROR_SUCCESS_)
        return;
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::u16string prefix(folder);
    if (!prefix.empty() && prefix.back() != u'/')
        prefix += u'/';
    for (const auto& name : names) {
        FileInfo info;
        const std::u16string path = prefix + name;
        // The cheap name test comes first and spares other entries the fileInfo call. A folder
        // exactly olderThanNs old is kept, and a failed removal is ignored.
        if (isOurs(name) && fileInfo(path, info) == ERROR_SUCCESS_ && info.isDirectory && now - info.modifiedNs > olderThanNs)
            removeOwnFolderTree(path, maxDepth);
    }
}

Win32Error listDirectory(std::u16string_view path, std::vector<std::u16string>& names) {
    // Cleared before anything can fail, so the caller never sees names of an earlier call.
    names.clear();
    if (Win32Error e = failWith(FaultPoint::ListDirectory))
        return e;
    const std::string native = nativePath(path);
    DIR* dir = native.empty() ? nullptr : ::opendir(native.c_str());
    if (!dir)
        return native.empty() ? ERROR_PATH_NOT_FOUND : lastError(native);
    while (struct dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        names.push_back(fromNativePath(entry->d_name));
    }
    ::closedir(dir);
    return ERROR_SUCCESS_;
}

} // namespace os
