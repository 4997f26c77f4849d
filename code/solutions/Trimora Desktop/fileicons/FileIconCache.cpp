/*
 * lookup never waits: it answers from the stored entries or with the type icon, and for a picture
 * file without an entry it also asks the source for a thumbnail. The answer comes back later
 * through a callback, which stores it in the shared State and, when there is a picture, runs the
 * listeners, so that their next lookup finds it. Type icons are remembered apart and are not
 * subject to eviction.
 */
#include "fileicons/FileIconCache.h"

#include <algorithm>

#include "fileicons/ProgramIconIds.h"
#include "services/DesktopServices.h"
#include "settings/constants/ExtensionTable.h"

namespace {

// Indexed by the file kind, so the order must follow the FileKind values; 0 marks a kind without
// an icon.
constexpr int kKindIcons[] = {0,                   IDI_FILE_POWERPOINT, IDI_FILE_WORD, IDI_FILE_EXCEL, IDI_FILE_JPEG,
                              IDI_FILE_ZIP,        IDI_FILE_PDF,        IDI_FILE_TIFF, IDI_FILE_PNG};

bool isPicture(int kind) { return kind == FileKindJPEG || kind == FileKindTIFF || kind == FileKindPNG; }

} // namespace

std::shared_ptr<const FileImage> loadResourceIcon(int id) {
    auto picture = std::make_shared<FileImage>();
    picture->kind = FileImage::Kind::ProgramIcon;
    picture->programIcon = id;
    return picture;
}

std::shared_ptr<const FileImage> resourceIconForKind(std::u16string_view path) {
    const int kind = fileKindForExtension(path);
    if (kind <= 0 || kind >= static_cast<int>(std::size(kKindIcons)) || kKindIcons[kind] == 0)
        return nullptr;
    return loadResourceIcon(kKindIcons[kind]);
}

std::shared_ptr<const FileImage> shellFileIcon(const std::u16string& path) {
    if (IFileImageSource* source = desktopServices().fileImages.get()) {
        std::u16string name = source->themeIconName(path);
        if (!name.empty()) {
            auto picture = std::make_shared<FileImage>();
            picture->kind = FileImage::Kind::ThemeIcon;
            picture->themeIcon = std::move(name);
            return picture;
        }
    }
    return resourceIconForKind(path);
}

FileIconCache::FileIconCache() : state_(std::make_shared<State>()) {}

FileIconCache::~FileIconCache() = default;

std::shared_ptr<const FileImage> FileIconCache::lookup(const std::u16string& path) {
    if (path.empty())
        return nullptr;
    if (const auto found = state_->entries.find(path); found != state_->entries.end()) {
        found->second.lastUse = state_->useCounter++;
        if (found->second.picture)
            return found->second.picture;
        return typeIcon(path);
    }
    // Reached only without an entry, so a thumbnail that was evicted is requested again here.
    if (isPicture(fileKindForExtension(path)))
        requestThumbnail(path);
    return typeIcon(path);
}

std::shared_ptr<const FileImage> FileIconCache::typeIcon(const std::u16string& path) {
    // The key is added even when the answer is null, so a path without an icon is not looked up
    // again.
    const auto [at, added] = typeIcons_.try_emplace(path);
    if (added)
        at->second = shellFileIcon(path);
    return at->second;
}

void FileIconCache::requestThumbnail(const std::u16string& path) {
    IFileImageSource* source = desktopServices().fileImages.get();
    // The source is tested first: without one the path is not marked pending and can still be
    // requested later.
    if (!source || !state_->pending.insert(path).second)
        return;
    // The weak pointer lets an answer that comes after the cache's end be dropped.
    source->requestThumbnail(path, [weak = std::weak_ptr<State>(state_), path](std::shared_ptr<const FileImage> picture) {
        const auto state = weak.lock();
        if (!state)
            return;
        state->pending.erase(path);
        // Read before the move below, which leaves picture null.
        const bool arrived = picture != nullptr;
        // A file without thumbnail is remembered too, so that it is not decoded at every paint.
        state->insert(path, std::move(picture));
        if (arrived)
            state->notify();
    });
}

void FileIconCache::State::insert(const std::u16string& path, std::shared_ptr<const FileImage> picture) {
    // The path is new here, since only paths without an entry are requested: at 100 entries one
    // leaves and the count stays 100.
    if (entries.size() >= kCapacity) {
        const auto oldest = std::min_element(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            return a.second.lastUse < b.second.lastUse;
        });
        entries.erase(oldest);
    }
    entries[path] = {std::move(picture), useCounter++};
}

void FileIconCache::State::notify() {
    std::erase_if(listeners, [](const auto& listener) { return listener.expired(); });
    // A call may drop its own or another handle: run on a copy.
    const auto calls = listeners;
    for (const auto& weak : calls) {
        // Locked again because an earlier call in this loop may have dropped this handle.
        if (const auto call = weak.lock())
            (*call)();
    }
}

std::shared_ptr<void> FileIconCache::onPictureArrived(std::function<void()> call) {
    // The caller's handle is the only owner, as the list keeps a weak pointer; dropping it ends
    // the calls.
    auto handle = std::make_shared<std::function<void()>>(std::move(call));
    state_->listeners.push_back(handle);
    return handle;
}
