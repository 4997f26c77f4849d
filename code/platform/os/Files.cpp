/*
 * Does file and folder work over Linux system calls: opening, reading, writing, moving, copying,
 * listing and removing, plus temporary names and the user's standard folders. Callers pass UTF-16
 * paths; nativePath converts them and gives an empty string when it cannot. Many calls first ask
 * failWith or takeFault for an injected error. Failures often pass through lastError, which must
 * run before another call changes errno. Whole-file writes and copies go to a temporary sibling,
 * then through placeFile, which sets the permissions and renames.
 */
#include "platform/os/Files.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <climits>
#include <optional>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include "platform/os/FaultInjection.h"
#include "platform/os/Files_p.h"
#include "platform/os/LiveTemporary.h"
#include "platform/os/Text.h"

namespace os {

namespace detail {

Win32Error lastError(const std::string& path) {
    // errno is saved first because the stat below may overwrite it.
    const int err = errno;
    bool folderMissing = false;
    if (err == ENOENT) {
        const auto slash = path.find_last_of('/');
        // For "/a/b/c.txt" the folder "/a/b" is tested, so a missing folder can be told from a
        // missing file. In "/c.txt" the slash is at 0 and the root needs no test.
        if (slash != std::string::npos && slash > 0) {
            struct stat st;
            folderMissing = ::stat(path.substr(0, slash).c_str(), &st) != 0;
        }
    }
    return win32FromErrno(err, folderMissing);
}

Win32Error writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // Asked once per piece, so an injected error can also hit a later part of the data.
        if (int err = takeFault(FaultPoint::Write)) {
            errno = err;
            return win32FromErrno(err);
        }
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return win32FromErrno(errno);
        }
        // write may take less than asked: of 10 bytes it may accept 4, and the loop goes on with
        // the other 6.
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return ERROR_SUCCESS_;
}

Win32Error writeAllAndSync(int fd, const char* data, std::size_t size) {
    if (Win32Error e = writeAll(fd, data, size))
        return e;
    // After write alone the data may still sit in the kernel's cache, where a power cut would lose
    // it.
    return ::fsync(fd) == 0 ? ERROR_SUCCESS_ : win32FromErrno(errno);
}

std::string parentOf(const std::string& path) {
    // "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x"; the result is never empty.
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace detail

using detail::lastError;
using detail::parentOf;
using detail::writeAll;

namespace {

Win32Error failWith(FaultPoint point) {
    if (int err = takeFault(point)) {
        // errno is set as well, because openFile reports failure only by a null result and
        // readWholeFile then reads errno.
        errno = err;
        return win32FromErrno(err);
    }
    return ERROR_SUCCESS_;
}

std::int64_t toNs(const struct timespec& ts) {
    // 1 s and 5 ns become 1000000005. The cast makes the product 64 bits wide, which reaches about
    // 292 years either side of 1970.
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

std::u16string envFolder(const char* name, const char16_t* fallbackBelowHome) {
    const char* value = std::getenv(name);
    // Only an absolute value counts. Otherwise the fallback, which starts with a slash, is joined
    // to the home folder: "/home/u" and "/.config" give "/home/u/.config".
    if (value && *value == '/')
        return fromNativePath(value);
    return homeFolder() + fallbackBelowHome;
}

// The longest suffix the layer adds to a file's name: ".trm", 8 hexadecimal digits and ".part" of
// a temporary sibling (a trash record adds at most ".9999.trashinfo").
constexpr std::size_t kLongestNameSuffix = 17;
// Common Linux file systems limit one name to 255 bytes, not characters.
constexpr std::size_t kMaxNameBytes = 255;

// A name beside the target that nobody else uses, for write-then-rename.
std::string siblingTempName(const std::string& target) {
    // Each thread has its own generator, so no lock is needed.
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    char suffix[32];
    // The low 32 bits print as 8 digits: 0xBEEF on "/d/a.txt" gives "/d/a.txt.trm0000beef.part".
    // Two equal numbers are possible, so the callers open the name with O_EXCL.
    std::snprintf(suffix, sizeof suffix, ".trm%08llx.part", static_cast<unsigned long long>(rng() & 0xFFFFFFFFu));
    return target + suffix;
}

Win32Error syncDirectory(const std::string& dir) {
    // The folder itself must be synced for a rename inside it to survive a crash. Errors are
    // passed over, since the file is already in place by then.
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return ERROR_SUCCESS_;
}

// The process's umask, read without changing it (umask() would set it, racing other threads).
mode_t currentUmask() {
    // Stays in force when /proc cannot be read or has no such line.
    mode_t mask = 022;
    if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "Umask:", 6) == 0) {
                // The text after the six characters of "Umask:" is octal; strtoul skips the blank
                // before it, so "0022" gives 022.
                mask = static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8) & 0777);
                break;
            }
        std::fclose(f);
    }
    return mask;
}

// What a file put at the target gets: the bits and group of the file it replaces; for a new file
// those of the file it stands for, when there is one, else 0666 less the umask.
struct Permissions {
    mode_t mode = 0;
    // Empty leaves the group the file was created with.
    std::optional<gid_t> group;
};

Permissions permissionsFor(const std::string& target, const std::string& source) {
    struct stat st;
    // An existing target wins over source and keeps its set-id and sticky bits. The mask drops the
    // file type: st_mode 0100644 & 07777 is 0644.
    if (::stat(target.c_str(), &st) == 0)
        return {static_cast<mode_t>(st.st_mode & 07777), st.st_gid};
    if (!source.empty() && ::stat(source.c_str(), &st) == 0)
        return {static_cast<mode_t>(st.st_mode & 0777), st.st_gid}; // no set-id bits on a new file
    // A umask of 027 gives 0666 & ~027 = 0640.
    return {static_cast<mode_t>(0666 & ~currentUmask()), std::nullopt};
}

// The group only where the user may give it; the bits after it (a new group clears set-id bits).
bool applyPermissions(const std::string& path, const Permissions& permissions) {
    // An owner of -1 means no change. A refused chown is let pass and chmod alone decides the
    // result, so on failure errno is the one from chmod.
    if (permissions.group)
        (void)::chown(path.c_str(), static_cast<uid_t>(-1), *permissions.group);
    return ::chmod(path.c_str(), permissions.mode) == 0;
}

} // namespace

// Empty stands both for an empty path and for one that cannot be converted, so callers test for it
// and choose their own error code.
std::string nativePath(std::u16string_view path) { return utf16ToUtf8(path).value_or(std::string()); }

std::u16string fromNativePath(std::string_view path) { return utf8ToUtf16Lenient(path); }

std::FILE* openFile(std::u16string_view path, const char* mode) {
    if (failWith(FaultPoint::OpenFile))
        return nullptr;
    const std::string native = nativePath(path);
    if (native.empty()) {
        // The two causes of an empty native path are told apart here: nothing given is ENOENT,
        // text that cannot be converted is EILSEQ.
        errno = path.empty() ? ENOENT : EILSEQ;
        return nullptr;
    }
    std::string m = mode;
    m += 'e'; // close on exec
    return std::fopen(native.c_str(), m.c_str());
}

std::size_t writeBytes(std::FILE* file, const void* data, std::size_t count) {
    if (int err = takeFault(FaultPoint::Write)) {
        errno = err;
        // 0 with errno set looks to the caller like an fwrite that stored nothing.
        return 0;
    }
    // The element size is 1, so the result counts bytes; less than count means failure.
    return std::fwrite(data, 1, count, file);
}

int seekFile(std::FILE* file, std::int64_t offset, int whence) {
    if (int err = takeFault(FaultPoint::Seek)) {
        errno = err;
        return -1;
    }
    return ::fseeko(file, static_cast<off_t>(offset), whence);
}

Win32Error truncateAndSync(std::FILE* file, std::int64_t size) {
    // The order matters: fflush first, or buffered bytes written after the cut could lengthen the
    // file again; fsync last, so it covers both the data and the new size. The first failing step
    // stops the chain and leaves its errno.
    if (std::fflush(file) != 0 || ::ftruncate(::fileno(file), static_cast<off_t>(size)) != 0 ||
        ::fsync(::fileno(file)) != 0)
        return win32FromErrno(errno);
    return ERROR_SUCCESS_;
}

Win32Error reserveSpace(std::FILE* file, std::int64_t size) {
    if (int err = takeFault(FaultPoint::Write))
        return win32FromErrno(err);
    // posix_fallocate would refuse a length of 0. It also returns its error instead of setting
    // errno, hence the err below.
    if (size <= 0)
        return ERROR_SUCCESS_;
    // A file system that cannot reserve (and where glibc cannot either) is written as it is.
    if (const int err = ::posix_fallocate(::fileno(file), 0, static_cast<off_t>(size)); err != 0 && err != EOPNOTSUPP)
        return win32FromErrno(err);
    return ERROR_SUCCESS_;
}

Win32Error fileInfo(std::u16string_view path, FileInfo& info) {
    if (Win32Error e = failWith(FaultPoint::Stat))
        return e;
    const std::string native = nativePath(path);
    struct stat st;
    // stat follows symbolic links, so info describes what a link points to. On failure info stays
    // untouched.
    if (native.empty() || ::stat(native.c_str(), &st) != 0)
        return native.empty() ? ERROR_FILE_NOT_FOUND : lastError(native);
    info.size = st.st_size;
    info.isDirectory = S_ISDIR(st.st_mode);
    info.isRegularFile = S_ISREG(st.st_mode);
    // Only the owner's write bit counts: 0444 and 0464 are read-only, 0644 is not.
    info.isReadOnly = (st.st_mode & S_IWUSR) == 0;
    info.modifiedNs = toNs(st.st_mtim);
    info.accessedNs = toNs(st.st_atim);
    return ERROR_SUCCESS_;
}

bool fileNameFits(std::u16string_view name) {
    const std::optional<std::string> bytes = utf16ToUtf8(name);
    // At most 255 - 17 = 238 bytes after conversion, because siblingTempName appends to the whole
    // name. A letter such as ä takes two bytes, so 120 of them make 240 and do not fit.
    return bytes && bytes->size() + kLongestNameSuffix <= kMaxNameBytes;
}

bool exists(std::u16string_view path) {
    const std::string native = nativePath(path);
    struct stat st;
    // A link whose target is gone counts as missing, since stat follows it.
    return !native.empty() && ::stat(native.c_str(), &st) == 0;
}

bool isDirectory(std::u16string_view path) {
    const std::string native = nativePath(path);
    struct stat st;
    return !native.empty() && ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isSameFile(std::u16string_view a, std::u16string_view b) {
    const std::string x = nativePath(a), y = nativePath(b);
    struct stat sx, sy;
    // Device and inode together identify a file, so hard links and symbolic links to it compare
    // equal. A path that stat cannot reach equals nothing, not even itself.
    return !x.empty() && !y.empty() && ::stat(x.c_str(), &sx) == 0 && ::stat(y.c_str(), &sy) == 0 &&
           sx.st_dev == sy.st_dev && sx.st_ino == sy.st_ino;
}

std::u16string realPath(std::u16string_view path) {
    const std::string native = nativePath(path);
    char resolved[PATH_MAX];
    // realpath needs the path to exist; otherwise the path comes back as given, with no sign of
    // the error.
    if (native.empty() || !::realpath(native.c_str(), resolved))
        return std::u16string(path);
    return fromNativePath(resolved);
}

bool isWritableByUser(std::u16string_view path) {
    if (failWith(FaultPoint::Stat))
        return false;
    const std::string native = nativePath(path);
    struct stat st;
    if (native.empty() || ::stat(native.c_str(), &st) != 0)
        return false;
    const uid_t user = ::geteuid();
    // Root usually passes access() whatever the mode, so the owner's write bit is tested first: a
    // 0444 file is reported as not writable to its owner and to root.
    if ((user == st.st_uid || user == 0) && (st.st_mode & S_IWUSR) == 0)
        return false;
    // access then covers what the bits alone miss, such as groups, access lists and a read-only
    // file system.
    return ::access(native.c_str(), W_OK) == 0;
}

Win32Error setFileTimes(std::u16string_view path, std::int64_t modifiedNs, std::int64_t accessedNs) {
    const std::string native = nativePath(path);
    struct timespec times[2];
    // utimensat wants the access time first, the reverse of this function's parameters. 1500000000
    // ns splits into 1 s and 500000000 ns.
    times[0].tv_sec = accessedNs / 1000000000LL;
    times[0].tv_nsec = accessedNs % 1000000000LL;
    times[1].tv_sec = modifiedNs / 1000000000LL;
    times[1].tv_nsec = modifiedNs % 1000000000LL;
    if (native.empty() || ::utimensat(AT_FDCWD, native.c_str(), times, 0) != 0)
        return native.empty() ? ERROR_FILE_NOT_FOUND : lastError(native);
    return ERROR_SUCCESS_;
}

Win32Error deleteFile(std::u16string_view path) {
    if (Win32Error e = failWith(FaultPoint::Delete))
        return e;
    const std::string native = nativePath(path);
    // unlink removes a symbolic link itself, not its target, and refuses folders; those need
    // removeDirectory.
    if (native.empty() || ::unlink(native.c_str()) != 0)
        return native.empty() ? ERROR_FILE_NOT_FOUND : lastError(native);
    return ERROR_SUCCESS_;
}

Win32Error moveFileNoReplace(std::u16string_view from, std::u16string_view to) {
    if (Win32Error e = failWith(FaultPoint::Rename))
        return e;
    const std::string a = nativePath(from), b = nativePath(to);
    if (a.empty() || b.empty())
        return ERROR_INVALID_NAME;
    // The kernel checks for the target and renames in one step; testing with exists first would
    // leave a gap in which another process could create it.
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST)
            return ERROR_ALREADY_EXISTS;
        // link fails when the target exists, which keeps the promise without the flag. Folders
        // cannot be hard-linked, so this way moves files only.
        if (errno == EINVAL || errno == ENOSYS) {
            // File systems without RENAME_NOREPLACE: link + unlink never replaces either.
            if (::link(a.c_str(), b.c_str()) != 0)
                return errno == EEXIST ? ERROR_ALREADY_EXISTS : lastError(b);
            ::unlink(a.c_str());
            return ERROR_SUCCESS_;
        }
        return lastError(a);
    }
    return ERROR_SUCCESS_;
}

Win32Error moveFileReplace(std::u16string_view from, std::u16string_view to) {
    if (Win32Error e = failWith(FaultPoint::Rename))
        return e;
    const std::string a = nativePath(from), b = nativePath(to);
    if (a.empty() || b.empty())
        return ERROR_INVALID_NAME;
    // Readers of the target see the old file or the new one, nothing between. rename does not
    // cross file systems; that comes back as an error, not as a copy.
    if (::rename(a.c_str(), b.c_str()) != 0)
        return lastError(a);
    return ERROR_SUCCESS_;
}

Win32Error copyFile(std::u16string_view from, std::u16string_view to, bool failIfExists,
                    std::u16string_view permissionsFrom) {
    const std::string a = nativePath(from), b = nativePath(to);
    if (a.empty() || b.empty())
        return ERROR_INVALID_NAME;
    if (Win32Error e = failWith(FaultPoint::OpenFile))
        return e;
    int in = ::open(a.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return lastError(a);
    const std::string temp = siblingTempName(b);
    // O_EXCL refuses an existing file, and 0600 keeps the unfinished copy from other users until
    // placeFile sets the final bits.
    int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        // The error is read before close, which could change errno.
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
        // A full disk ends the loop here; result then skips the sync and the placing and leads to
        // the unlink at the end.
        if ((result = writeAll(out, buffer, static_cast<std::size_t>(n))) != ERROR_SUCCESS_)
            break;
    }
    // One sync for the whole copy, not one per piece.
    if (result == ERROR_SUCCESS_ && ::fsync(out) != 0)
        result = win32FromErrno(errno);
    ::close(in);
    // Some file systems report a failed write only at close, so it is checked; the first error is
    // kept.
    if (::close(out) != 0 && result == ERROR_SUCCESS_)
        result = win32FromErrno(errno);
    live.release();
    if (result == ERROR_SUCCESS_) {
        // The move itself tests for the target, so one created during the copying is not
        // overwritten when failIfExists is set.
        result = placeFile(fromNativePath(temp), to, !failIfExists, permissionsFrom);
        if (result == ERROR_ALREADY_EXISTS)
            result = ERROR_FILE_EXISTS;
    }
    if (result != ERROR_SUCCESS_)
        ::unlink(temp.c_str());
    return result;
}

Win32Error placeFile(std::u16string_view written, std::u16string_view target, bool replaceExisting,
                     std::u16string_view permissionsFrom) {
    const std::string from = nativePath(written), to = nativePath(target);
    if (from.empty() || to.empty())
        return ERROR_INVALID_NAME;
    // Bits and group go on before the move; done afterwards, the target would show the temporary's
    // 0600 for a moment. permissionsFor must also see the old target, which the move replaces.
    if (!applyPermissions(from, permissionsFor(to, nativePath(permissionsFrom))))
        return lastError(from);
    return replaceExisting ? moveFileReplace(written, target) : moveFileNoReplace(written, target);
}

Win32Error createDirectory(std::u16string_view path, unsigned mode) {
    if (Win32Error e = failWith(FaultPoint::CreateDirectory))
        return e;
    const std::string native = nativePath(path);
    if (native.empty())
        return ERROR_INVALID_NAME;
    if (::mkdir(native.c_str(), static_cast<mode_t>(mode)) != 0)
        return errno == EEXIST ? ERROR_ALREADY_EXISTS : lastError(native);
    return ERROR_SUCCESS_;
}

Win32Error createDirectories(std::u16string_view path) {
    std::u16string p(path);
    // Trailing slashes go first, so the last slash left marks the parent; a lone "/" stays.
    while (p.size() > 1 && p.back() == u'/')
        p.pop_back();
    if (p.empty() || isDirectory(p))
        return ERROR_SUCCESS_;
    const auto slash = p.find_last_of(u'/');
    if (slash != std::u16string::npos && slash > 0) {
        // Parents come first: "/a/b/c" recurses to "/a/b" and then "/a", where the slash at 0 ends
        // it. A folder that exists ends it sooner.
        if (Win32Error e = createDirectories(p.substr(0, slash)))
            return e;
    }
    Win32Error e = createDirectory(p);
    // Another process may create the folder between the test and mkdir, which is success here. A
    // plain file of that name stays an error.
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
    // fdopendir takes the descriptor over, so closedir below also closes it; only when fdopendir
    // fails must it be closed here.
    DIR* dir = ::fdopendir(folder);
    if (!dir) {
        const int err = errno;
        ::close(folder);
        return err;
    }
    int first = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st;
        // Looking entries up from the open folder, not by path, keeps the work in this folder even
        // if it is renamed meanwhile. A symbolic link is seen as a link and removed as one, its
        // target untouched.
        if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            first = first ? first : errno;
            continue;
        }
        int err = 0;
        if (!S_ISDIR(st.st_mode)) {
            err = ::unlinkat(::dirfd(dir), name.c_str(), 0) == 0 ? 0 : errno;
        } else if (depth <= 0) {
            // At depth 0 files still go, but a subfolder stays, even an empty one; a starting
            // depth of 1 clears one level of subfolders.
            err = ENOTEMPTY;
        } else {
            // O_NOFOLLOW refuses a link put in the subfolder's place since fstatat.
            const int sub = ::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            err = sub < 0 ? errno : removeFolderContents(sub, depth - 1);
            if (err == 0 && ::unlinkat(::dirfd(dir), name.c_str(), AT_REMOVEDIR) != 0)
                err = errno;
        }
        // The first error is kept and the loop goes on, so one entry that cannot be removed does
        // not save the others.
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
    // A symbolic link is refused here, not followed, and is reported below as ERROR_ACCESS_DENIED.
    const int folder = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return errno == ELOOP || errno == ENOTDIR ? ERROR_ACCESS_DENIED : lastError(native);
    struct stat st;
    // The owner is read from the open descriptor, so the folder tested is the same one that is
    // emptied.
    if (::fstat(folder, &st) != 0 || st.st_uid != ::geteuid()) {
        ::close(folder);
        return ERROR_ACCESS_DENIED;
    }
    // The descriptor is handed over and closed in there. The folder itself is removed only when
    // its contents went without an error.
    if (const int err = removeFolderContents(folder, maxDepth))
        return win32FromErrno(err);
    return removeDirectory(path);
}

void removeOldOwnFolders(std::u16string_view folder, const std::function<bool(std::u16string_view name)>& isOurs,
                         std::int64_t olderThanNs, int maxDepth) {
    // Names are collected before the first removal, so the listing does not change under the loop.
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
        // isOurs comes first, so other names are not even looked up. A folder's modification time
        // moves when entries are added or removed, so age counts from the last such change. A
        // failed removal is ignored and the loop goes on.
        if (isOurs(name) && fileInfo(path, info) == ERROR_SUCCESS_ && info.isDirectory && now - info.modifiedNs > olderThanNs)
            removeOwnFolderTree(path, maxDepth);
    }
}

Win32Error listDirectory(std::u16string_view path, std::vector<std::u16string>& names) {
    names.clear();
    const std::string native = nativePath(path);
    DIR* dir = native.empty() ? nullptr : ::opendir(native.c_str());
    if (!dir)
        return native.empty() ? ERROR_PATH_NOT_FOUND : lastError(native);
    while (struct dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        // Names come bare and in the file system's order, unsorted; a caller that needs paths must
        // join the folder itself.
        names.push_back(fromNativePath(entry->d_name));
    }
    ::closedir(dir);
    return ERROR_SUCCESS_;
}

Win32Error writeFileAtomically(std::u16string_view path, std::string_view bytes) {
    return writeFileThroughSibling(path, [&](std::FILE* file) {
        // Anything short of the full size is a failure; empty bytes give an empty file.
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
        // fill must not close the stream, which is still flushed, synced and closed below. An
        // error it returns discards the sibling.
        result = fill(file);
    } catch (...) {
        // An exception must not leave the stream open or the sibling behind, so both are cleaned
        // up before it travels on.
        std::fclose(file);
        live.release();
        ::unlink(temp.c_str());
        throw;
    }
    // fd is the stream's own descriptor: fflush moves the buffer to the kernel, fsync then to
    // disk. fclose closes fd too, so the sync must come before it.
    if (result == ERROR_SUCCESS_ && (std::fflush(file) != 0 || ::fsync(fd) != 0))
        result = win32FromErrno(errno);
    if (std::fclose(file) != 0 && result == ERROR_SUCCESS_)
        result = win32FromErrno(errno);
    live.release();
    // Only a complete, synced sibling is moved. On success the folder is synced so that the rename
    // lasts; on failure the old target remains.
    if (result == ERROR_SUCCESS_)
        result = placeFile(fromNativePath(temp), path, true);
    if (result != ERROR_SUCCESS_)
        ::unlink(temp.c_str());
    else
        syncDirectory(parentOf(target));
    return result;
}

Win32Error readWholeFile(std::u16string_view path, std::string& bytes, std::int64_t maxBytes) {
    bytes.clear();
    std::FILE* f = openFile(path, "rb");
    if (!f)
        return win32FromErrno(errno);
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        // With maxBytes 1048576, sixteen full buffers of 65536 just fit and one more byte fails.
        // The test precedes append, so bytes stays within the limit.
        if (static_cast<std::int64_t>(bytes.size() + n) > maxBytes) {
            std::fclose(f);
            return ERROR_NOT_ENOUGH_MEMORY;
        }
        bytes.append(buffer, n);
    }
    // fread returns 0 at the end and on an error alike; ferror tells them apart.
    const bool bad = std::ferror(f) != 0;
    std::fclose(f);
    return bad ? ERROR_INVALID_DATA : ERROR_SUCCESS_;
}

std::u16string tempDirectory() {
    const char* dir = std::getenv("TMPDIR");
    std::u16string result = (dir && *dir) ? fromNativePath(dir) : u"/tmp";
    // createTempDirectory appends its prefix directly, so the slash must be there: "/var/tmp"
    // becomes "/var/tmp/".
    if (result.empty() || result.back() != u'/')
        result += u'/';
    return result;
}

Win32Error createTempDirectory(std::u16string_view prefix, std::u16string& path) {
    if (Win32Error e = failWith(FaultPoint::CreateDirectory))
        return e;
    std::string pattern = nativePath(tempDirectory() + std::u16string(prefix) + u"XXXXXX");
    if (pattern.empty())
        return ERROR_INVALID_NAME;
    // mkdtemp writes over the six X in place, so it needs the string's own buffer, and it makes
    // the folder with mode 0700.
    if (!::mkdtemp(pattern.data()))
        return win32FromErrno(errno);
    path = fromNativePath(pattern);
    return ERROR_SUCCESS_;
}

Win32Error getTempFileName(std::u16string_view folder, std::u16string_view prefix, std::u16string& path) {
    if (Win32Error e = failWith(FaultPoint::CreateTempFile))
        return e;
    std::u16string base(folder);
    if (base.empty())
        return ERROR_PATH_NOT_FOUND;
    if (base.back() != u'/')
        base += u'/';
    // "abcd" is cut to "abc"; isTempFileName later accepts only prefixes of exactly three.
    base += prefix.substr(0, 3);
    static thread_local std::mt19937 rng{std::random_device{}()};
    // Like the system call: up to four hex digits, starting at a random point and counting on.
    unsigned start = (rng() & 0xFFFFu) | 1u;
    for (unsigned k = 0; k < 0x10000u; ++k) {
        // Wraps within 16 bits: after 0xFFFF comes 0x10000, which becomes 0 and is skipped, then
        // 1. So each number from 1 to 0xFFFF is tried at most once.
        unsigned number = (start + k) & 0xFFFFu;
        if (number == 0)
            continue;
        char hex[8];
        std::snprintf(hex, sizeof hex, "%X", number);
        std::u16string candidate = base + fromNativePath(hex) + u".tmp";
        const std::string native = nativePath(candidate);
        if (native.empty())
            return ERROR_INVALID_NAME;
        // Creating the file claims the name; a separate test could lose it to another process. The
        // empty file is left for the caller.
        int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            path = candidate;
            return ERROR_SUCCESS_;
        }
        // Only a taken name is worth another try; a missing folder would fail for every number.
        if (errno != EEXIST)
            return lastError(native);
    }
    return ERROR_FILE_EXISTS;
}

bool isTempFileName(std::u16string_view name, std::u16string_view prefix) {
    if (prefix.size() != 3 || !name.starts_with(prefix) || !name.ends_with(u".tmp"))
        return false;
    // 7 is the prefix's 3 plus the 4 of ".tmp": "abc1A2F.tmp" has 11 characters and leaves "1A2F".
    // "abc.tmp" leaves nothing and is refused.
    const std::u16string_view number = name.substr(3, name.size() - 7);
    if (number.empty() || number.size() > 4)
        return false;
    // Capitals only, as getTempFileName prints with %X.
    for (const char16_t c : number)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
            return false;
    return true;
}

void removeStaleTempFiles(std::u16string_view folder, std::u16string_view prefix, std::int64_t maxAgeNs) {
    std::vector<std::u16string> names;
    if (listDirectory(folder, names) != ERROR_SUCCESS_)
        return;
    std::u16string base(folder);
    if (!base.empty() && base.back() != u'/')
        base += u'/';
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    for (const auto& name : names) {
        // "abc1A2F.tmp.zip" is tested as "abc1A2F.tmp", but the full name is the one removed.
        const std::u16string_view plain =
            name.ends_with(u".zip") ? std::u16string_view(name).substr(0, name.size() - 4) : std::u16string_view(name);
        if (!isTempFileName(plain, prefix))
            continue;
        const std::string path = nativePath(base + name);
        struct stat st;
        // lstat does not follow links, so a link is no regular file and stays. Files of other
        // users, and those exactly maxAgeNs old, stay too.
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            toNs(now) - toNs(st.st_mtim) > maxAgeNs)
            ::unlink(path.c_str());
    }
}

std::u16string homeFolder() {
    const char* home = std::getenv("HOME");
    return (home && *home) ? fromNativePath(home) : u"/root";
}

std::u16string currentDirectory() {
    std::string buffer(PATH_MAX, '\0');
    if (!::getcwd(buffer.data(), buffer.size()))
        return {};
    // getcwd fills only the start of the buffer, so the string is cut at the terminating zero.
    buffer.resize(std::strlen(buffer.c_str()));
    return fromNativePath(buffer);
}

std::u16string programFile() {
    std::string buffer(PATH_MAX, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink adds no terminator and cuts a long path without an error, so a completely filled
    // buffer counts as failure.
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size())
        return {};
    buffer.resize(static_cast<std::size_t>(n));
    return fromNativePath(buffer);
}

std::u16string appDataFolder() { return envFolder("XDG_CONFIG_HOME", u"/.config"); }

std::u16string machineConfigFolder() {
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    if (dirs && *dirs == '/') {
        std::string first(dirs);
        // Only the first folder of the list is used: "/etc/xdg/:/opt/xdg" gives "/etc/xdg/", and
        // the loop below drops the last slash. Without a colon the whole text is kept.
        first = first.substr(0, first.find(':'));
        while (first.size() > 1 && first.back() == '/')
            first.pop_back();
        return fromNativePath(first);
    }
    return u"/etc/xdg";
}

namespace {

// A folder of the XDG user directories: the variable itself, then user-dirs.dirs, where the
// desktop keeps NAME="$HOME/..." lines, then the fallback below the home folder.
std::u16string xdgUserDirectory(const std::string& name, const char16_t* fallbackBelowHome) {
    if (const char* folder = std::getenv(name.c_str()); folder && *folder == '/')
        return fromNativePath(folder);
    std::string config;
    // A file that is missing, unreadable or over 1 MiB is no error; the fallback is used.
    if (readWholeFile(appDataFolder() + u"/user-dirs.dirs", config, 1 << 20) == ERROR_SUCCESS_) {
        const std::string key = name + "=\"";
        const auto at = config.find(key);
        if (at != std::string::npos) {
            const auto end = config.find('"', at + key.size());
            std::string value = config.substr(at + key.size(), end - at - key.size());
            // From XDG_DESKTOP_DIR="$HOME/Desk" value is "$HOME/Desk"; without its first five
            // characters, "/Desk" is joined to the home folder.
            if (value.rfind("$HOME", 0) == 0)
                return homeFolder() + fromNativePath(value.substr(5));
            // A value that starts neither with $HOME nor a slash is passed over for the fallback.
            if (!value.empty() && value[0] == '/')
                return fromNativePath(value);
        }
    }
    return homeFolder() + fallbackBelowHome;
}

} // namespace

std::u16string documentsFolder() { return xdgUserDirectory("XDG_DOCUMENTS_DIR", u"/Documents"); }

std::u16string desktopFolder() { return xdgUserDirectory("XDG_DESKTOP_DIR", u"/Desktop"); }

std::u16string localAppDataFolder() { return envFolder("XDG_DATA_HOME", u"/.local/share"); }

std::u16string startMenuFolder() { return localAppDataFolder() + u"/applications"; }

} // namespace os
