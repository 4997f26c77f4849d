// The add-in's file and folder helpers, over the os layer. Paths are UTF-16 with "/"; nothing here
// throws but fileSize.
#pragma once

#include <cstdint>
#include <string>

// The path's status can be read and it exists (a link counts by what it points to).
bool pathExists(const std::u16string& path);
// Removes a file (or link) or an empty folder; false on any error.
bool removePath(const std::u16string& path);
// Removes an existing folder with everything in it (the user's own: a link is removed, never
// followed); false when the path is no folder or something could not be removed.
bool removeFolderTree(const std::u16string& path);
// The same, tried again after intervalMs until it succeeds or the waits add up to timeLimitMs.
bool removePathWithRetry(const std::u16string& path, int timeLimitMs, int intervalMs);
bool removeFolderTreeWithRetry(const std::u16string& path, int timeLimitMs, int intervalMs);
// Copies every regular file of the source folder into the target folder, and every subfolder the
// same way (each made after its source folder was read); false at the first failure.
bool copyFolderTree(const std::u16string& source, const std::u16string& target);

// The file's size in bytes; throws std::system_error when its status cannot be read.
std::int64_t fileSize(const std::u16string& path);
// Copies the source's bytes over the target's (made when missing) in chunks of chunkBytes, cuts the
// target at their end and gives it back the access and write times it had before (Linux keeps no
// creation time that could be set). The source is read without changing its access time where the
// system allows (O_NOATIME: the file's owner). True on success.
bool copyFileContentsKeepingTimes(const std::u16string& source, const std::u16string& target, std::size_t chunkBytes);
// The file's last-write time as a FILETIME (100 ns units since 1601); 0 on failure, when
// "Unable to open file: " and the system's message are appended to errorText if one is given.
std::uint64_t lastModifiedTime(const std::u16string& path, std::u16string* errorText = nullptr);
