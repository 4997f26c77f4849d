#include "addfolder/FolderChecks.h"

#include "utils/PathUtils.h"

FolderChecks::State FolderChecks::state(const std::u16string& path) const {
    if (auto it = ticks_.find(path); it != ticks_.end())
        return it->second ? State::Checked : State::PartlyChecked;
    return tickedAncestor(path) ? State::Checked : State::Unchecked;
}

void FolderChecks::toggle(const std::u16string& path) {
    if (ticks_.erase(path) > 0)
        return;
    const std::optional<std::u16string> ancestor = tickedAncestor(path);
    if (!ancestor) {
        clearBelow(path);
        ticks_[path] = true;
        return;
    }
    // Ticked through a folder above: that folder and the ones between keep their own files,
    // and every other branch on the way down stays ticked.
    for (std::u16string child = path, folder = qvutils::parent(path);; child = folder, folder = qvutils::parent(folder)) {
        ticks_[folder] = false;
        for (const std::u16string& sibling : listSubfolders_(folder)) {
            if (sibling != child)
                ticks_[sibling] = true;
        }
        if (folder == *ancestor)
            break;
    }
}

std::vector<FolderItem> FolderChecks::checkedFolders() const {
    std::vector<FolderItem> folders;
    folders.reserve(ticks_.size());
    for (const auto& [path, withSubfolders] : ticks_)
        folders.push_back({false, path, withSubfolders});
    return folders;
}

std::optional<std::u16string> FolderChecks::tickedAncestor(const std::u16string& path) const {
    for (std::u16string folder = qvutils::parent(path); !folder.empty(); folder = qvutils::parent(folder)) {
        if (auto it = ticks_.find(folder); it != ticks_.end() && it->second)
            return folder;
        if (folder == u"/")
            break;
    }
    return std::nullopt;
}

void FolderChecks::clearBelow(const std::u16string& path) {
    // Everything below shares the prefix and sorts together ("/a/b c" sorts before "/a/b/").
    const std::u16string prefix = path == u"/" ? path : path + u"/";
    for (auto it = ticks_.lower_bound(prefix); it != ticks_.end() && it->first.starts_with(prefix);)
        it = ticks_.erase(it);
}
