/*
 * Picks the generic icon, the cache's picture or, without a cache, the file's type icon.
 */
#include "fileicons/FileIconSource.h"

#include "fileicons/FileIconCache.h"
#include "fileicons/ProgramIconIds.h"

std::shared_ptr<const FileImage> FileIconSource::picture() const {
    if (path_.empty())
        return loadResourceIcon(IDI_FILE_GENERIC);
    return cache_ ? cache_->lookup(path_) : shellFileIcon(path_);
}
