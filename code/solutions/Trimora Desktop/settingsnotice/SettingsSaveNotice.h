// Tells the user, once in a run of the program, that settings they changed could not be saved,
// and why: a full disk, a folder or file the program may not write, a settings file that is not
// one (which is never overwritten). Toolkit-free; the notice is a message box through the
// installed task-dialog host. User-interface thread only.
#pragma once

#include <string>

#include "platform/os/Win32Error.h"

class PPSettings;

class SettingsSaveNotice {
public:
    // A run begins: nothing told yet, unless the start-up notice has said already that the
    // settings cannot be saved (told).
    static void beginRun(bool told);
    // Saves the settings; the first save of the run that loses a value shows the notice.
    static void save(PPSettings& settings);

    // The start-up notice's words for a settings file that cannot be read.
    static std::u16string unreadableText(os::Win32Error readError);
    // The notice for a save that failed: for a settings file that cannot be read, the start-up
    // notice's words.
    static std::u16string saveFailedText(os::Win32Error saveError);
};
