// A plain message box of the program: the program's name as caption, one text, an icon and
// common buttons, through the installed task-dialog host. User-interface thread only.
#pragma once

#include <string>

#include "services/ITaskDialogHost.h"
#include "services/WindowHandle.h"

// Returns the result of the button that closed the box (kDialogCancel for Esc and the close
// box). defaultButton is the result of the button Enter presses (0: the first).
int showMessageBox(WindowHandle parent, const std::u16string& text, TaskDialogIcon icon,
                   TaskDialogCommonButtons buttons = {.ok = true, .cancel = false}, int defaultButton = 0);
