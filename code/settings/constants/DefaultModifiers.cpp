/*
 * Keeps both default texts behind one mutex. The getters return copies, so a caller's text stays
 * unchanged when setDefaultModifiers() later replaces the pair.
 */
#include "settings/constants/DefaultModifiers.h"

#include <mutex>

namespace {
std::mutex modifiersMutex;
std::u16string copyModifier = u" (Trimora Copy)";
std::u16string backupModifier = u" (Trimora Backup)";
} // namespace

std::u16string defaultCopyModifier() {
    std::lock_guard lock(modifiersMutex);
    return copyModifier;
}

std::u16string defaultBackupModifier() {
    std::lock_guard lock(modifiersMutex);
    return backupModifier;
}

void setDefaultModifiers(const std::u16string& copy, const std::u16string& backup) {
    std::lock_guard lock(modifiersMutex);
    copyModifier = copy;
    backupModifier = backup;
}
