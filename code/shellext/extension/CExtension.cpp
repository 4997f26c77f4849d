/*
 * Turns a selection of paths into menu items and later runs the one picked. QueryContextMenu
 * classifies the paths kept by Initialize, builds a fresh command tree and inserts its visible
 * part, recording each command in verbs_ under its offset. InvokeCommand looks that offset up and
 * runs the command on paths_, so it finds nothing until a query has filled the map.
 */
#include "extension/CExtension.h"

#include <algorithm>

#include "extension/ShellCommandTree.h"
#include "extension/ShellStringTable.h"
#include "extension/TRMShellCommandSubmenu.h"
#include "platform/os/Files.h"

os::HRESULT CExtension::Initialize(const std::vector<std::u16string>& paths) {
    if (paths.empty())
        return os::E_INVALIDARG;
    paths_.clear();
    for (const auto& path : paths) {
        if (path.empty())
            return os::E_INVALIDARG;
        paths_.push_back(path);
    }
    return os::S_OK;
}

bool CExtension::selectionHasNoFolder() const {
    for (const auto& path : paths_) {
        os::FileInfo info;
        const os::Win32Error e = os::fileInfo(path, info);
        if (e == os::ERROR_FILE_NOT_FOUND || e == os::ERROR_PATH_NOT_FOUND)
            continue; // counts as a file
        if (e != os::ERROR_SUCCESS_ || info.isDirectory)
            return false;
    }
    return true;
}

bool CExtension::selectionHasSupportedFile() const {
    return std::any_of(paths_.begin(), paths_.end(),
                       [this](const std::u16string& path) { return supportedFiles_.isSupportedFile(path); });
}

os::HRESULT CExtension::QueryContextMenu(ContextMenu& menu, std::size_t insertionIndex, unsigned firstId) {
    if (!selectionHasNoFolder())
        return 0;
    // nextId advances with each item while firstId stays, so their difference is the next item's
    // offset.
    Insertion at{firstId, firstId, selectionHasSupportedFile()};
    unsigned inserted = 0;
    if (!insertMenuItems(menu, makeShellCommandTree(), at, insertionIndex, inserted))
        return 0;
    if (!menu.insertSeparator(insertionIndex, at.nextId++))
        return 0;
    // The first separator pushed the inserted items down by one, hence the + 1: with
    // insertionIndex 2 and one popup, this one goes to position 4.
    if (!menu.insertSeparator(insertionIndex + inserted + 1, at.nextId++))
        return 0;
    return static_cast<os::HRESULT>(at.nextId - firstId);
}

bool CExtension::insertMenuItems(ContextMenu& menu, const Commands& commands, Insertion& at,
                                 std::size_t position, unsigned& inserted) {
    for (const auto& command : commands) {
        // hasFolder is false because QueryContextMenu has already turned folders away.
        if (!command->isVisible(at.hasSupportedFile, false))
            continue;
        if (const auto* submenu = dynamic_cast<const TRMShellCommandSubmenu*>(command.get())) {
            ContextMenu* popup = nullptr;
            if (!menu.insertPopup(position, at.nextId++, command->caption(), std::string(kMenuIconName),
                                  popup))
                return false;
            // Children start at position 0 of the popup's own menu but draw ids from the shared
            // counter; their separate count keeps them out of the outer positions.
            unsigned childCount = 0;
            if (!insertMenuItems(*popup, submenu->children(), at, 0, childCount))
                return false;
        } else {
            // Must precede the nextId++ below: with firstId 100, id 103 is stored at offset 3.
            verbs_[at.nextId - at.firstId] = command;
            if (!menu.insertCommand(position, at.nextId++, command->caption()))
                return false;
        }
        ++position;
        ++inserted;
    }
    return true;
}

os::HRESULT CExtension::InvokeCommand(unsigned verbOffset, IWarningBox& owner) {
    const auto found = verbs_.find(verbOffset);
    if (found == verbs_.end())
        return os::E_INVALIDARG;
    if (!found->second->execute(paths_))
        owner.showWarning(loadShellString(IDS_LAUNCH_FAILED), shellWarningCaption());
    return os::S_OK;
}

std::optional<unsigned> CExtension::verbOffsetOf(std::string_view action) const {
    for (const auto& [offset, command] : verbs_)
        if (command->action() == action)
            return offset;
    return std::nullopt;
}
