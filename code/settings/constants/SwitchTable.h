// The command-line switches that choose a run's settings context, launch mode and Explorer action.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "settings/constants/SettingsType.h"

struct SwitchTableEntry {
    std::u16string_view switchText;  // with its leading "/"
    SettingsType settingsType;
    LaunchMode launchMode;
    ShellAction shellAction;
};

inline constexpr std::array<SwitchTableEntry, 12> commandLineSwitchTable{{
    {u"/outlook", SettingsTypeOutlook, LaunchModeEmailClient, ShellActionNone},
    {u"/outlookEnhancedIntegration", SettingsTypeOutlookEnhancedIntegration, LaunchModeEmailClient, ShellActionNone},
    {u"/notes", SettingsTypeNotes, LaunchModeEmailClient, ShellActionNone},
    {u"/addin", SettingsTypeDesktop, LaunchModeRibbonAddin, ShellActionNone},
    {u"/shelloptemail", SettingsTypeShell, LaunchModeShell, ShellActionOptimizeEmail},
    {u"/shelloptzip", SettingsTypeShell, LaunchModeShell, ShellActionOptimizeZip},
    {u"/shelloptzip+email", SettingsTypeShell, LaunchModeShell, ShellActionOptimizeZipEmail},
    {u"/shellzip", SettingsTypeShell, LaunchModeShell, ShellActionZip},
    {u"/shellzip+email", SettingsTypeShell, LaunchModeShell, ShellActionZipEmail},
    {u"/shelloptcopies", SettingsTypeShell, LaunchModeShell, ShellActionOptimizedCopies},
    {u"/shelloptbackupreplace", SettingsTypeShell, LaunchModeShell, ShellActionBackupAndReplace},
    {u"/shelloptreplaceoriginals", SettingsTypeShell, LaunchModeShell, ShellActionReplaceOriginals},
}};

// The first row, in table order, whose switch text equals one of the switches exactly (with
// case); null when none does (a desktop run).
const SwitchTableEntry* findSwitchTableEntry(const std::vector<std::u16string>& switches);
