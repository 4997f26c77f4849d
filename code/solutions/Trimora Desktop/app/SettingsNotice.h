// What a user must be told once per run about stored settings that are not what they seem: a
// settings file of the current user that cannot be read (no change is ever saved into it, and it
// is never overwritten), and stored profiles whose files load as the built-in values.
// Toolkit-free; the program shows the text in a message box before its windows open.
#pragma once

#include <string>

class TRMProfileLoaderJSON;

class SettingsNotice {
public:
    // The notice, one paragraph per problem; empty when all is well.
    static std::u16string text(TRMProfileLoaderJSON& profiles);
};
