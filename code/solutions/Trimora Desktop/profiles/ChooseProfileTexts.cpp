/*
 * Picks the chooser's caption and location label for an Explorer action in a single switch,
 * loading the texts from the string resources on each call.
 */
#include "profiles/ChooseProfileTexts.h"

#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"

ChooseProfileTexts chooseProfileTexts(ShellAction action) {
    switch (action) {
    case ShellActionOptimizeEmail: return {loadString(IDS_CHOOSER_OPTIMIZE_EMAIL), {}};
    case ShellActionOptimizeZip: return {loadString(IDS_CHOOSER_OPTIMIZE_ZIP), {}};
    case ShellActionOptimizeZipEmail: return {loadString(IDS_CHOOSER_OPTIMIZE_EMAIL_ZIPPED), {}};
    case ShellActionOptimizedCopies: return {loadString(IDS_CHOOSER_OPTIMIZED_COPY), loadString(IDS_CREATE_COPY_IN)};
    case ShellActionBackupAndReplace: return {loadString(IDS_CHOOSER_BACKUP_REPLACE), loadString(IDS_CREATE_BACKUP_IN)};
    case ShellActionReplaceOriginals: return {loadString(IDS_CHOOSER_REPLACE), {}};
    // Actions without a chooser, such as ShellActionZip, get two empty texts.
    default: return {};
    }
}
