/*
 * Table order decides, not command-line order: "/notes /outlook" gives the "/outlook" row.
 */
#include "settings/constants/SwitchTable.h"

#include <algorithm>

const SwitchTableEntry* findSwitchTableEntry(const std::vector<std::u16string>& switches) {
    for (const auto& row : commandLineSwitchTable)
        if (std::find(switches.begin(), switches.end(), row.switchText) != switches.end())
            return &row;
    return nullptr;
}
