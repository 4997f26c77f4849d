// The run's launch mode and Explorer action, with the tests built on them.
#pragma once

#include "settings/constants/SettingsType.h"

class ILaunchedFromEmailClient {
public:
    virtual ~ILaunchedFromEmailClient() = default;
    virtual LaunchMode getLaunchMode() const = 0;
    virtual ShellAction getShellAction() const = 0;

    bool isShellLaunch() const { return getLaunchMode() == LaunchModeShell; }
    bool isShellOptimizedCopies() const { return getShellAction() == ShellActionOptimizedCopies; }
    bool isShellBackupAndReplace() const { return getShellAction() == ShellActionBackupAndReplace; }
    bool isShellReplaceOriginals() const { return getShellAction() == ShellActionReplaceOriginals; }
    // The run's files are copies of its own, not the user's originals: an e-mail client's
    // attachments, or the work folder of an Explorer e-mail or zip action.
    bool worksOnCopies() const {
        return getLaunchMode() == LaunchModeEmailClient ||
               (isShellLaunch() && getShellAction() >= ShellActionOptimizeEmail && getShellAction() <= ShellActionZipEmail);
    }
};
