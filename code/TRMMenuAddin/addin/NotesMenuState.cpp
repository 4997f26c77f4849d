/*
 * Describes the menu items to the client one by one, keeps their check marks in step with the
 * switch, and carries out the commands. The switch belongs to the creator and is reached through a
 * pointer, so a change here is seen by the next send. Item 0 must be set up first, because it
 * supplies the base id from which the other items' command ids are counted.
 */
#include "TRMMenuAddin/addin/NotesMenuState.h"

#include <algorithm>
#include <cstring>

#include "TRMMenuAddin/addin/NotesSettings.h"
#include "TRMMenuAddin/addin/NotesStringTable.h"
#include "settings/profiles/TRMDefaultProfileName.h"

namespace {

constexpr std::uint16_t kItemCodes[] = {NotesMenuState::kSettingsCode, NotesMenuState::kEnableCode,
                                        NotesMenuState::kDisableCode};

} // namespace

NotesMenuState::NotesMenuState(INotesClient& client, IAttachmentSettingsPage& page, std::int32_t* enabled,
                               std::shared_ptr<IProfileProvider> profiles)
    : client_(client), page_(page), enabled_(enabled), profiles_(std::move(profiles)) {}

std::uint32_t NotesMenuState::setUpItem(ActionsMenuItemRecord& record) {
    if (record.itemNumber >= std::size(kItemCodes))
        return MenuNoMoreItems;
    // With a base id of 200, "Enable" is command 201 and "Disable" is 202, which is how updateMenu
    // addresses them.
    if (record.itemNumber == 0)
        baseId_ = record.baseId;
    const std::uint16_t code = kItemCodes[record.itemNumber];
    record.userCode = code;
    // The name buffer is fixed: a longer translation is cut, never written past it.
    const std::string name = client_.toNotesText(loadNotesString(code));
    // One byte is kept for the terminator: an 80-byte name is cut to 63 bytes, with the NUL at
    // index 63.
    const std::size_t size = std::min(name.size(), sizeof(record.name) - 1);
    std::memcpy(record.name, name.data(), size);
    record.name[size] = '\0';
    return record.itemNumber + 1u < std::size(kItemCodes) ? MenuMoreItems : MenuNoMoreItems;
}

void NotesMenuState::updateMenu(MenuHandle menu) {
    client_.enableMenuItem(menu, baseId_);
    client_.enableMenuItem(menu, static_cast<std::uint16_t>(baseId_ + 1));
    // The two conditions are opposites, so exactly one of the two items is marked.
    client_.checkMenuItem(menu, static_cast<std::uint16_t>(baseId_ + 1), *enabled_ != 0);
    client_.checkMenuItem(menu, static_cast<std::uint16_t>(baseId_ + 2), *enabled_ == 0);
}

void NotesMenuState::aboutToShow(MenuHandle menu) {
    updateMenu(menu);
    menu_ = menu;
}

void NotesMenuState::onCommand(std::uint16_t userCode) {
    if (userCode == kSettingsCode) {
        // Reloaded first, so that the settings and the page work from the current profiles.
        profiles_->reload(TRMDefaultProfileName());
        const auto settings = readNotesSettings(profiles_);
        if (page_.doModal(*settings, profiles_, true) == 1)
            settings->save();
        return;
    }
    if (userCode != kEnableCode && userCode != kDisableCode)
        return;
    // Either item flips the switch: the check marks show which state is in force.
    *enabled_ = *enabled_ != 0 ? 0 : 1;
    const auto settings = readNotesSettings(profiles_);
    if (settings->getAttachmentOptimization() == AttachmentOptimizationUserDecides) {
        settings->setOptimizationStatus(*enabled_ != 0);
        settings->save();
    }
    // The handle dates from the last showing and its menu may be gone by now, so the client is
    // asked first.
    if (menu_ != 0 && client_.isMenu(menu_))
        updateMenu(menu_);
}
