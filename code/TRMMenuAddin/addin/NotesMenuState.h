// The add-in's three Actions-menu items: the attachment settings, and "Enable" and "Disable",
// whose check marks show whether the add-in is on. Switching saves "Optimization status" only
// while the policy lets the user decide.
#pragma once

#include <cstdint>
#include <memory>

#include "TRMMenuAddin/addin/ActionsMenuRecords.h"
#include "Outlook Addin/settingspage/IAttachmentSettingsPage.h"
#include "TRMMenuAddin/host/NotesHost.h"
#include "settings/profiles/IProfileProvider.h"

class NotesMenuState {
public:
    static constexpr std::uint16_t kSettingsCode = 1000;
    static constexpr std::uint16_t kEnableCode = 1003;
    static constexpr std::uint16_t kDisableCode = 1004;

    NotesMenuState(INotesClient& client, IAttachmentSettingsPage& page, std::int32_t* enabled,
                   std::shared_ptr<IProfileProvider> profiles);

    // Fills in one item; MenuMoreItems after the first two, MenuNoMoreItems after the last (and
    // for any other number, whose record stays untouched).
    std::uint32_t setUpItem(ActionsMenuItemRecord& record);
    void aboutToShow(MenuHandle menu);
    void onCommand(std::uint16_t userCode);

private:
    void updateMenu(MenuHandle menu);

    INotesClient& client_;
    IAttachmentSettingsPage& page_;
    std::uint16_t baseId_ = 0;
    std::int32_t* enabled_;
    MenuHandle menu_ = 0;
    std::shared_ptr<IProfileProvider> profiles_;
};
