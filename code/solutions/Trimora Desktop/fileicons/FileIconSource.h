// Where a list cell gets the picture of its file: the file's path and the run's icon cache.
// Shared by a file entry and the cells that show it.
#pragma once

#include <memory>
#include <string>

#include "services/FileImage.h"

class FileIconCache;

class FileIconSource {
public:
    // The cache must outlive every drawing through this source; without one there are no thumbnails.
    FileIconSource(std::u16string path, FileIconCache* cache) : path_(std::move(path)), cache_(cache) {}

    const std::u16string& path() const { return path_; }
    FileIconCache* cache() const { return cache_; }
    // The picture to draw: the file's, or the generic file icon when the path is empty; null when
    // the file has none.
    std::shared_ptr<const FileImage> picture() const;

private:
    std::u16string path_;
    FileIconCache* cache_;
};
