// The freedesktop trash. A file goes to the trash of its own volume, never across volumes: the
// home trash ($XDG_DATA_HOME/Trash) when the file is where the home trash is; elsewhere the
// volume's shared "$topdir/.Trash/$uid" when an administrator set it up (a folder with the sticky
// bit, not a link), else "$topdir/.Trash-$uid". Trash folders are made open to their user only
// (0700); a per-user folder on a volume is used only when it is a real folder of the user's own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/os/Win32Error.h"

namespace os {

// What the choice of a trash needs to know of the volume a file is on.
struct TrashVolume {
    std::u16string topDir;         // where the volume is mounted
    bool holdsHomeTrash = false;   // the home trash is on this volume, at the same mount
    bool sharedTrashSetUp = false; // "$topdir/.Trash" is a folder with the sticky bit, not a link
};

// A trash folder, and the folder its records' paths are relative to (empty: absolute paths).
struct TrashFolder {
    std::u16string path;
    std::u16string topDir;
};

std::u16string homeTrashFolder();

// The mount point holding the absolute, link-free path, from the text of /proc/self/mountinfo:
// the longest mount point containing it (the later one of equal ones); "/" when none does.
std::u16string mountPointIn(std::string_view mountInfo, std::u16string_view path);

// The volume of the file or folder at the path, read from the system's mounts.
TrashVolume trashVolumeOf(std::u16string_view path);

// The trash folders that may take a file of the volume, best first.
std::vector<TrashFolder> trashFoldersFor(const TrashVolume& volume, std::u16string_view homeTrash, unsigned uid);

// Moves the file or folder at the path into the trash of its volume, with its .trashinfo record.
// The record names originalPath (the path itself when empty): where the item comes back when it is
// restored. The entry is named after it too. Fails when no trash of the volume can take it.
Win32Error moveToTrash(std::u16string_view path, std::u16string_view originalPath = {});

} // namespace os
