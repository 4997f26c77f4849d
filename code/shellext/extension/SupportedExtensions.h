// The selection rule of the context menu: which file names count as files the system optimises.
#pragma once

#include <string>
#include <vector>

// True when at least one path ends, compared without case, in one of the 33 extensions the menu
// offers the optimise commands for. Paths of three characters or fewer never count. The list is
// the menu's own (it offers ".ppam" and ".xlam" and not ".jfif"); the desktop program filters
// again with its table.
bool hasSupportedExtension(const std::vector<std::u16string>& paths);
