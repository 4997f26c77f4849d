// The records of the client's Actions-menu protocol, as ActionsMenuProc receives them.
#pragma once

#include <cstdint>

#include "TRMMenuAddin/host/NotesHost.h"

enum ActionsMenuMessage : std::uint16_t { MenuSetUpItem = 0, MenuAboutToShow = 1, MenuCommand = 2 };
enum ActionsMenuResult : std::uint32_t { MenuDone = 0, MenuMoreItems = 1, MenuNoMoreItems = 2 };

struct ActionsMenuItemRecord {
    std::uint16_t baseId = 0;      // the command id of the first item
    std::uint16_t itemNumber = 0;
    std::uint16_t userCode = 0;    // filled in
    char name[64] = {};            // filled in: NUL-terminated text of the client
};

struct ActionsMenuShowRecord {
    MenuHandle menu = 0;
};

struct ActionsMenuCommandRecord {
    std::uint16_t reserved1 = 0;
    std::uint16_t reserved2 = 0;
    std::uint16_t userCode = 0;
};
