// File-system operations on UTF-16 paths ("/" separated). Every call reports failure as a Win32
// error code (ERROR_SUCCESS_ on success) mapped by the fixed errno table, so callers can build the
// error model's details from it. Tests inject failures through FaultInjection.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/os/AccessNarrowing.h"
#include "platform/os/Win32Error.h"

namespace os {

// The bytes of the path for the system call, and back, without loss (Text.h: the bytes of a name
// that are not UTF-8 are unpaired surrogates); empty when the path has another unpaired surrogate.
std::string nativePath(std::u16string_view path);
std::u16string fromNativePath(std::string_view path);

// fopen on a wide path, of regular files only: a FIFO, device or folder is refused at once (errno
// ENXIO, or EISDIR for a folder: ERROR_OPEN_FAILED, ERROR_DIRECTORY) instead of waiting for a
// writer or reading for ever. errno is set on failure (EILSEQ when the path cannot be converted).
std::FILE* openFile(std::u16string_view path, const char* mode);

// open(2) of a user's file on a wide path, as openFile opens it (regular files only, close on
// exec); -1 with errno set on failure.
int openFileDescriptor(std::u16string_view path, int flags, unsigned mode = 0);

struct FileInfo {
    std::int64_t size = 0;
    bool isDirectory = false;
    bool isRegularFile = false;
    bool isReadOnly = false;           // no write permission bit for the owner
    std::int64_t modifiedNs = 0;       // nanoseconds since 1970 (UTC)
    std::int64_t accessedNs = 0;
};
Win32Error fileInfo(std::u16string_view path, FileInfo& info);
bool exists(std::u16string_view path);
bool isDirectory(std::u16string_view path);
// The path itself is a symbolic link (it is not followed).
bool isSymbolicLink(std::u16string_view path);
// Both paths name one existing file (the same device and inode: also through links).
bool isSameFile(std::u16string_view a, std::u16string_view b);
// The path with every link resolved (realpath): the file a link stands for. The path itself when
// it cannot be resolved (a missing file, a loop).
std::u16string realPath(std::u16string_view path);
// The user may change the file as its permissions mean it: for its owner (and root) the owner's
// write bit decides, so a read-only file stays read-only for root too; for anyone else the
// system's answer (group and other bits, a read-only mount). False when the file cannot be
// looked at (through the Stat fault point).
bool isWritableByUser(std::u16string_view path);

// The file name (one element of a path) leaves room for what the layer adds to it: the suffix of
// a temporary sibling it is written through and that of a trash record, within the 255 bytes a
// name may take. False for a name that is not valid UTF-16.
bool fileNameFits(std::u16string_view name);

// Sets modification and access times (nanoseconds since 1970).
Win32Error setFileTimes(std::u16string_view path, std::int64_t modifiedNs, std::int64_t accessedNs);

Win32Error deleteFile(std::u16string_view path);
// Renames without ever replacing an existing target (ERROR_ALREADY_EXISTS then).
Win32Error moveFileNoReplace(std::u16string_view from, std::u16string_view to);
// Renames, replacing the target atomically when it exists.
Win32Error moveFileReplace(std::u16string_view from, std::u16string_view to);
// Copies a regular file (anything else is refused as openFile refuses it) to a temporary sibling of
// the target, syncs it, then puts it in place as placeFile does:
// a copy that replaces a file keeps what that file carries; a new copy takes what permissionsFrom
// carries, the document it stands for (the original, for a backup or an optimised copy), or
// without one the mode of a new file. With failIfExists an existing target is an
// error (ERROR_FILE_EXISTS). narrowed, when given, tells as placeFile's does.
Win32Error copyFile(std::u16string_view from, std::u16string_view to, bool failIfExists,
                    std::u16string_view permissionsFrom = {}, AccessNarrowing* narrowed = nullptr);
// Puts a file that was written under a temporary name (private, 0600) at the target by renaming
// it, replacing an existing target only when asked (ERROR_ALREADY_EXISTS otherwise). The file
// first gets what it should carry there, as `cp --preserve=all` gives it: the mode with its special
// bits, the owner and group where the system allows (root; a group the user is in), the ACL and
// the extended attributes of the file it replaces, so a file rewritten in place keeps them; for a
// new file those of permissionsFrom (the file it stands for: a copy's source) when given, else
// 0666 less the umask. Nothing it gives is readable by more people than that file, and who had
// access keeps it where the system allows: without its owner the set-user-ID bit goes and the old
// owner gets a named ACL entry with the owner's rights; without its group the set-group-ID bit
// goes, the old group gets a named entry with its rights, and the new group and "others" get no
// more than the old group and its others both had; where the ACL cannot be set, the named users
// and groups lose their access and the old owner and group keep what the mode alone gives them.
// narrowed, when given, says who lost access (the user should hear of it). Every file the system
// writes for a user goes into place through here, copyFile or placeArchive.
Win32Error placeFile(std::u16string_view written, std::u16string_view target, bool replaceExisting,
                     std::u16string_view permissionsFrom = {}, AccessNarrowing* narrowed = nullptr);
// Puts an archive written under a temporary name in place as placeFile does, readable by no more
// people than any file it holds: the permission bits every one of heldFiles grants (what only the
// named entries of an ACL grant counts as not granted), within the mode of the file it replaces or
// else 0666 less the umask; where a file held has another group than the archive, the group and
// other bits no wider than both that file's group and its others had.
Win32Error placeArchive(std::u16string_view written, std::u16string_view target, bool replaceExisting,
                        const std::vector<std::u16string>& heldFiles);
// mode: the permission bits asked for (less the umask); 0700 keeps a folder to its owner.
Win32Error createDirectory(std::u16string_view path, unsigned mode = 0777);
// Creates the folder and every missing parent.
Win32Error createDirectories(std::u16string_view path);
Win32Error removeDirectory(std::u16string_view path);
// Removes a folder of the user's own with what it holds, down to maxDepth levels of subfolders.
// Links are removed, never followed; a folder that is a link or belongs to another user is left
// alone (ERROR_ACCESS_DENIED). What cannot be removed stays and the first failure is returned.
Win32Error removeOwnFolderTree(std::u16string_view path, int maxDepth);
// Removes, as removeOwnFolderTree does, the subfolders of folder whose names isOurs takes and
// that were last modified longer than olderThanNs nanoseconds ago: what a program left for
// another one (a mail program reading attachments) and never saw again. Failures leave a folder
// for a later call.
void removeOldOwnFolders(std::u16string_view folder, const std::function<bool(std::u16string_view name)>& isOurs,
                         std::int64_t olderThanNs, int maxDepth);
// Names (not paths) of the entries of a folder, without "." and "..", in no particular order.
Win32Error listDirectory(std::u16string_view path, std::vector<std::u16string>& names);
// Writes the bytes to a temporary sibling, fsyncs it and puts it in place as placeFile does.
Win32Error writeFileAtomically(std::u16string_view path, std::string_view bytes);
// Writes a file through a new temporary sibling: fill gets the sibling opened for binary writing
// and answers ERROR_SUCCESS_ or why it failed; the sibling is then flushed, synced and renamed
// into place as placeFile does (the mode of the file it replaces). When fill fails or throws,
// the sibling is removed (the exception passes on) and the target is left as it was.
Win32Error writeFileThroughSibling(std::u16string_view path, const std::function<Win32Error(std::FILE*)>& fill);
// Reads a regular file (through openFile: a FIFO or device is refused) of at most maxBytes.
Win32Error readWholeFile(std::u16string_view path, std::string& bytes, std::int64_t maxBytes);

// The temporary folder: $TMPDIR or /tmp, with a trailing "/".
std::u16string tempDirectory();

// GetTempFileName: creates a new empty file "<prefix><hex>.tmp" in the folder exclusively
// (O_CREAT|O_EXCL), with an upper-case hexadecimal number, retrying on collisions; the folder may
// end with or without "/". The name is returned in path.
Win32Error getTempFileName(std::u16string_view folder, std::u16string_view prefix, std::u16string& path);
// Whether the name (not a path) is one getTempFileName gives with this three-letter prefix
// ("trm1A2B.tmp").
bool isTempFileName(std::u16string_view name, std::u16string_view prefix);
// Deletes the files directly in the folder that the temporary-name rule named with this prefix
// (with ".zip" appended too), that belong to the user and were last changed more than maxAgeNs ago: what a killed process
// left behind. Failures are ignored.
void removeStaleTempFiles(std::u16string_view folder, std::u16string_view prefix, std::int64_t maxAgeNs);

// Creates a new folder "<prefix><6 random characters>" in the temporary folder, open to the user
// only (mkdtemp), and returns its path (no trailing "/").
Win32Error createTempDirectory(std::u16string_view prefix, std::u16string& path);

// Known folders (no trailing "/"): application data is $XDG_CONFIG_HOME or ~/.config; local
// application data $XDG_DATA_HOME or ~/.local/share; the Start menu its "applications" folder;
// Documents and the desktop the XDG user folders (~/Documents, ~/Desktop by default); the machine
// configuration the first entry of $XDG_CONFIG_DIRS or /etc/xdg.
std::u16string appDataFolder();
std::u16string localAppDataFolder();
std::u16string startMenuFolder();
std::u16string documentsFolder();
std::u16string desktopFolder();
std::u16string machineConfigFolder();
std::u16string homeFolder();
// The working folder of the process; empty when it cannot be read.
std::u16string currentDirectory();
// The running program's own file (/proc/self/exe); empty when it cannot be read.
std::u16string programFile();

} // namespace os

namespace os {
// fwrite through the layer, so that tests can inject a full disk; errno is set on a short write.
std::size_t writeBytes(std::FILE* file, const void* data, std::size_t count);
// fseeko through the layer (64-bit offsets), so that tests can make a seek fail; 0 on success,
// -1 with errno set on failure.
int seekFile(std::FILE* file, std::int64_t offset, int whence);
// Flushes the stream, cuts the file at size and syncs it to disk.
Win32Error truncateAndSync(std::FILE* file, std::int64_t size);
// Makes sure the file has disk space for size bytes (posix_fallocate), so that rewriting it in
// place cannot run out of space half-way; a full disk fails here (a Write fault point).
Win32Error reserveSpace(std::FILE* file, std::int64_t size);
} // namespace os
