// The texts added to the names of optimised copies and backed-up originals when the settings
// hold none of their own. Start-up replaces them once with the user's language, before any
// settings object exists; they are the only constants that change.
#pragma once

#include <string>

std::u16string defaultCopyModifier();    // " (Trimora Copy)"
std::u16string defaultBackupModifier();  // " (Trimora Backup)"
void setDefaultModifiers(const std::u16string& copyModifier, const std::u16string& backupModifier);
