// The launch vocabulary shared by the switch table, the settings and the workflow. Each is a
// 32-bit integer; numbers outside the named ones are possible (a settings type of 7 is treated
// as desktop by the registry layer).
#pragma once

#include <cstdint>

enum SettingsType : std::int32_t {
    SettingsTypeDesktop = 0,
    SettingsTypeOutlook = 1,
    SettingsTypeNotes = 2,
    SettingsTypeOutlookEnhancedIntegration = 3,  // shares the Outlook values
    SettingsTypeShell = 4,                       // the Explorer actions
};

enum LaunchMode : std::int32_t {
    LaunchModeDesktop = 0,
    LaunchModeEmailClient = 1,
    LaunchModeRibbonAddin = 2,
    LaunchModeShell = 3,
};

enum ShellAction : std::int32_t {
    ShellActionNone = 0,
    ShellActionOptimizeEmail = 1,
    ShellActionOptimizeZip = 2,
    ShellActionOptimizeZipEmail = 3,
    ShellActionZip = 4,
    ShellActionZipEmail = 5,
    ShellActionOptimizedCopies = 6,
    ShellActionBackupAndReplace = 7,
    ShellActionReplaceOriginals = 8,
};

// The values of "Attachment optimization": 0 the user's "Optimization status" decides, 2 always
// off, anything else always on.
enum AttachmentOptimizationPolicy : std::int32_t {
    AttachmentOptimizationUserDecides = 0,
    AttachmentOptimizationAlwaysOn = 1,
    AttachmentOptimizationAlwaysOff = 2,
};
