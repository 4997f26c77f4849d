#include "platform/os/Trash.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/Files.h"
#include "platform/os/Files_p.h"
#include "platform/os/Mounts.h"

namespace os {

namespace {

// The path with its folder's links resolved; the last part is kept as it is (it may be gone).
std::string realPathOf(const std::string& path) {
    const std::string folder = detail::parentOf(path);
    const auto slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    char resolved[PATH_MAX];
    if (!::realpath(folder.c_str(), resolved))
        return path;
    const std::string real = resolved;
    return real == "/" ? "/" + name : real + "/" + name;
}

// The nearest folder of the path that exists, links resolved.
std::string existingRealFolder(std::string path) {
    char resolved[PATH_MAX];
    while (!::realpath(path.c_str(), resolved)) {
        if (path == "/" || path == ".")
            return "/";
        path = detail::parentOf(path);
    }
    return resolved;
}

std::string percentEncoded(const std::string& path) {
    std::string encoded;
    for (unsigned char c : path) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr("/-_.~", c))
            encoded += static_cast<char>(c);
        else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            encoded += hex;
        }
    }
    return encoded;
}

// The folder the record's path is relative to, when the original lies below it; else absolute.
std::string recordedPath(const std::string& original, const std::string& topDir) {
    if (topDir.empty())
        return original;
    const std::string prefix = topDir == "/" ? "/" : topDir + "/";
    return original.rfind(prefix, 0) == 0 ? original.substr(prefix.size()) : original;
}

// Something else of that name is no folder the trash can use.
Win32Error makeFolder(const std::u16string& path) {
    const Win32Error e = createDirectory(path, 0700);
    if (e != ERROR_ALREADY_EXISTS)
        return e;
    return isDirectory(path) ? ERROR_SUCCESS_ : ERROR_ACCESS_DENIED;
}

// Makes the trash folder and its "files" and "info" when missing. A folder on a volume must be a
// real folder of the user's own: anyone may have made one there.
Win32Error prepareTrashFolder(const TrashFolder& folder, unsigned uid) {
    if (folder.topDir.empty()) {
        const std::string native = nativePath(folder.path);
        if (Win32Error e = createDirectories(fromNativePath(detail::parentOf(native))))
            return e;
    }
    if (Win32Error e = makeFolder(folder.path))
        return e;
    if (!folder.topDir.empty()) {
        struct stat st;
        if (::lstat(nativePath(folder.path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid)
            return ERROR_ACCESS_DENIED;
    }
    if (Win32Error e = makeFolder(folder.path + u"/files"))
        return e;
    return makeFolder(folder.path + u"/info");
}

std::string deletionDate() {
    char when[32];
    const time_t now = ::time(nullptr);
    struct tm local;
    ::localtime_r(&now, &local);
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &local);
    return when;
}

// The entry's name: the original's, with the start of its stem only when the record's name
// (".9999.trashinfo" added) would pass the 255 bytes a name may take. The record's path gives the
// whole name back on restoring; the extension stays so the entry still shows its type.
std::string entryName(const std::string& name) {
    constexpr std::size_t kMaxNameBytes = 255;
    constexpr std::size_t kRoom = kMaxNameBytes - (sizeof ".9999.trashinfo" - 1);
    if (name.size() <= kRoom)
        return name;
    const std::size_t dot = name.find_last_of('.');
    const bool keepsExtension = dot != std::string::npos && dot != 0 && name.size() - dot <= kRoom / 2;
    const std::size_t extensionSize = keepsExtension ? name.size() - dot : 0;
    std::size_t cut = kRoom - extensionSize;
    // Whole characters only: a cut never falls on a UTF-8 continuation byte.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut) + name.substr(name.size() - extensionSize);
}

// The record first, created exclusively, then the item under the record's name.
Win32Error putIntoTrash(const TrashFolder& folder, std::u16string_view path, const std::string& original) {
    const auto slash = original.find_last_of('/');
    const std::u16string name = fromNativePath(entryName(original.substr(slash + 1)));
    const std::string record = "[Trash Info]\nPath=" + percentEncoded(recordedPath(original, nativePath(folder.topDir))) +
                               "\nDeletionDate=" + deletionDate() + "\n";
    for (int n = 1; n < 10000; ++n) {
        const std::u16string entry = n == 1 ? name : name + u"." + fromNativePath(std::to_string(n));
        const std::string infoPath = nativePath(folder.path + u"/info/" + entry + u".trashinfo");
        const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return detail::lastError(infoPath);
        }
        Win32Error e = detail::writeAllAndSync(fd, record.data(), record.size());
        ::close(fd);
        if (e == ERROR_SUCCESS_) {
            e = moveFileNoReplace(path, folder.path + u"/files/" + entry);
            if (e == ERROR_ALREADY_EXISTS) {
                ::unlink(infoPath.c_str());
                continue;
            }
        }
        if (e != ERROR_SUCCESS_)
            ::unlink(infoPath.c_str());
        return e;
    }
    return ERROR_FILE_EXISTS;
}

} // namespace

std::u16string homeTrashFolder() { return localAppDataFolder() + u"/Trash"; }

std::u16string mountPointIn(std::string_view mountInfo, std::u16string_view path) {
    std::u16string best = u"/";
    for (const Mount& entry : parseMountInfo(mountInfo)) {
        const std::u16string& mount = entry.point;
        if (mount.size() < best.size())
            continue;
        const bool contains = mount == u"/" || path == mount ||
                              (path.size() > mount.size() && path.substr(0, mount.size()) == mount &&
                               path[mount.size()] == u'/');
        if (contains)
            best = mount;
    }
    return best;
}

TrashVolume trashVolumeOf(std::u16string_view path) {
    const std::string mounts = readMountInfo();
    TrashVolume volume;
    volume.topDir = mountPointIn(mounts, fromNativePath(detail::parentOf(realPathOf(nativePath(path)))));
    const std::string homeTrash = existingRealFolder(nativePath(homeTrashFolder()));
    volume.holdsHomeTrash = mountPointIn(mounts, fromNativePath(homeTrash)) == volume.topDir;
    struct stat st;
    const std::string shared = nativePath(volume.topDir == u"/" ? u"/.Trash" : volume.topDir + u"/.Trash");
    volume.sharedTrashSetUp = ::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX);
    return volume;
}

std::vector<TrashFolder> trashFoldersFor(const TrashVolume& volume, std::u16string_view homeTrash, unsigned uid) {
    if (volume.holdsHomeTrash)
        return {{std::u16string(homeTrash), {}}};
    const std::u16string top = volume.topDir == u"/" ? u"" : volume.topDir;
    const std::u16string id = fromNativePath(std::to_string(uid));
    std::vector<TrashFolder> folders;
    if (volume.sharedTrashSetUp)
        folders.push_back({top + u"/.Trash/" + id, volume.topDir});
    folders.push_back({top + u"/.Trash-" + id, volume.topDir});
    return folders;
}

Win32Error moveToTrash(std::u16string_view path, std::u16string_view originalPath) {
    const std::string original = realPathOf(nativePath(originalPath.empty() ? path : originalPath));
    const unsigned uid = ::geteuid();
    Win32Error result = ERROR_PATH_NOT_FOUND;
    for (const TrashFolder& folder : trashFoldersFor(trashVolumeOf(path), homeTrashFolder(), uid)) {
        result = prepareTrashFolder(folder, uid);
        if (result == ERROR_SUCCESS_)
            result = putIntoTrash(folder, path, original);
        if (result == ERROR_SUCCESS_)
            break;
    }
    return result;
}

} // namespace os
