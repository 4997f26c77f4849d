/*
 * Gives a popup an empty action and switch, since its children do the work, and makes executing it
 * fail without starting anything.
 */
#include "extension/TRMShellCommandSubmenu.h"

TRMShellCommandSubmenu::TRMShellCommandSubmenu(int captionId, ShellCommandShownFor shownFor,
                                               Children children)
    : TRMShellCommand({}, captionId, {}, shownFor), children_(std::move(children)) {}

bool TRMShellCommandSubmenu::execute(const std::vector<std::u16string>&) const {
    return false;
}
