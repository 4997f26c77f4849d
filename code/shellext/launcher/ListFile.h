// The list file through which the integrations hand paths to the desktop program.
#pragma once

#include <string>
#include <vector>

#include "platform/os/Win32Error.h"

// Writes a new list file: a "qvs" temporary file in the temporary folder (readable by the user
// only) holding each line as UTF-16LE code units followed by one line feed (0A 00), without a
// byte-order mark, carriage return or terminator. The caller chooses the lines (the paths, or
// the Outlook form with its zip target and "ENDINPUT"); after a successful start the file
// belongs to the desktop program.
// A line that does not fit on one line (fitsInListFile) is refused (ERROR_INVALID_PARAMETER)
// before anything is created. On any failure nothing is left behind and path is empty.
os::Win32Error createListFile(const std::vector<std::u16string>& lines, std::u16string& path);

// False for a text holding a line feed, carriage return or NUL, which would be read back as other
// lines or another path.
bool fitsInListFile(std::u16string_view line);
