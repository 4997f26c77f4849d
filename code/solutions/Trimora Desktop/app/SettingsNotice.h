// What a user must be told once per run about stored settings that are not what they seem: a
// settings file of the current user that cannot be read (no change is ever saved into it, and it
// is never overwritten) or that the first use of the settings could not save into, and stored
// profiles whose files load as the built-in values.
// Toolkit-free; the program shows the text in a message box before its windows open.
#pragma once

#include <string>

#include "platform/os/Win32Error.h"

class TRMProfileLoaderJSON;

class SettingsNotice {
public:
    // firstUseSave: how the saves of the settings' first use ended (ERROR_SUCCESS when there were
    // none or all stored their values).
    SettingsNotice(TRMProfileLoaderJSON& profiles, os::Win32Error firstUseSave);

    // The notice, one paragraph per problem; empty when all is well.
    const std::u16string& text() const { return text_; }
    // The notice says that settings cannot be saved: later saves in the run need not say it again.
    bool toldNotSaved() const { return toldNotSaved_; }

private:
    std::u16string text_;
    bool toldNotSaved_ = false;
};
