// The pictures of the listed files and the run's cache of thumbnails. A picture file shows a
// thumbnail of its content, made away from the user-interface thread and kept here (at most
// kCapacity, the least recently drawn leaving first); until it has arrived, and for other files,
// the desktop icon theme's icon of the file's type is shown, else the program's own icon of the
// file's kind. One cache per run, owned by the workflow; the pictures come from
// desktopServices().fileImages (none but the program's own icons while that is not installed).
// User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "services/FileImage.h"

class FileIconCache {
public:
    static constexpr std::size_t kCapacity = 100;

    FileIconCache();
    ~FileIconCache();
    FileIconCache(const FileIconCache&) = delete;
    FileIconCache& operator=(const FileIconCache&) = delete;

    // The picture of the file; null for an empty path and for a file that has none.
    std::shared_ptr<const FileImage> lookup(const std::u16string& path);
    // The call runs each time a thumbnail has arrived (the lists draw again), as long as the
    // returned handle is kept.
    std::shared_ptr<void> onPictureArrived(std::function<void()> call);

private:
    struct Entry {
        std::shared_ptr<const FileImage> picture; // null: the file gave no thumbnail
        std::uint64_t lastUse = 0;
    };
    // What outlives the cache while thumbnails are being made.
    struct State {
        std::map<std::u16string, Entry> entries;
        std::set<std::u16string> pending;
        std::uint64_t useCounter = 0;
        std::vector<std::weak_ptr<std::function<void()>>> listeners;

        void insert(const std::u16string& path, std::shared_ptr<const FileImage> picture);
        void notify();
    };

    void requestThumbnail(const std::u16string& path);
    // shellFileIcon, asked once per path: lookup runs at every paint of every row.
    std::shared_ptr<const FileImage> typeIcon(const std::u16string& path);

    std::shared_ptr<State> state_;
    std::map<std::u16string, std::shared_ptr<const FileImage>> typeIcons_;
};

// The program's own icon of the path's file kind; null for a kind that has none.
std::shared_ptr<const FileImage> resourceIconForKind(std::u16string_view path);
std::shared_ptr<const FileImage> loadResourceIcon(int id);
// The desktop icon theme's icon of the path's file type, else resourceIconForKind.
std::shared_ptr<const FileImage> shellFileIcon(const std::u16string& path);
