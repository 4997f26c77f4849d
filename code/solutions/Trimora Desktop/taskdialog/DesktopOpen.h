// Files, folders and addresses opened with the desktop's programs on a command of the user: when
// the desktop cannot (no opener installed, no program for the file), the user is told why in a
// message box. User-interface thread only.
#pragma once

#include <string>

#include "services/WindowHandle.h"

// Opens the file or address with its default program; false, after telling the user, when it
// could not be opened.
bool openWithDesktop(WindowHandle owner, const std::u16string& target);

// Shows the folder that holds the path, the file selected where the file manager can; false,
// after telling the user, when it could not be shown.
bool showLocationWithDesktop(WindowHandle owner, const std::u16string& path);
