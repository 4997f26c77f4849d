// The desktop's pictures of files: the icon theme's icon of a file type and thumbnails of
// pictures. Called on the user-interface thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "services/FileImage.h"

class IFileImageSource {
public:
    using ThumbnailDone = std::function<void(std::shared_ptr<const FileImage>)>;

    virtual ~IFileImageSource() = default;
    // The name of the theme's icon for the type of the path's file name (by its extension, the
    // file is not read); empty when the theme has none.
    virtual std::u16string themeIconName(const std::u16string& path) = 0;
    // Starts making a thumbnail of the picture file away from the user-interface thread. done runs
    // later on the user-interface thread with the thumbnail, or null when the file gives none; never
    // before this call returns, and never once the source is gone.
    virtual void requestThumbnail(const std::u16string& path, ThumbnailDone done) = 0;
};
