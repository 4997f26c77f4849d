// Where a file's result and backup go: the output mode (an Explorer action decides it, else the
// settings), the names with the copy or backup modifier, and single-folder relocation.
#pragma once

#include <string>

#include "settings/object/IDesktopSettings.h"
#include "workflow/callbacks/ILaunchedFromEmailClient.h"

enum OutputFinalizationMode : int {
    OutputBackupAndReplace = 0,
    OutputOptimizedCopy = 1,
    OutputReplaceOriginal = 2, // the old version goes to the trash
};

class OutputPathResolver {
public:
    // Neither is owned; both must outlive the resolver.
    OutputPathResolver(const IDesktopSettings& settings, const ILaunchedFromEmailClient& launch)
        : settings_(settings), launch_(launch) {}

    OutputFinalizationMode outputMode() const;
    // Output: the input's own file (modes 0 and 2) or the copy name (mode 1, relocated in
    // single-folder mode; empty when it equals the input). Backup: the backup name of the input's
    // own file in mode 0, else empty.
    void resolvePaths(const std::u16string& input, std::u16string& outputPath, std::u16string& backupPath) const;
    // The input's name with the copy or backup modifier, before or after its stem; no modifier when
    // "Keep original filenames" and "Single folder" are both on.
    std::u16string modifiedName(const std::u16string& input, bool copy) const;
    std::u16string optimizedCopyPath(const std::u16string& input) const;
    // The path's file name in the batch directory when "Single folder" is on; else empty.
    std::u16string relocateToBatchDirectory(const std::u16string& path) const;
    // The file a replace mode writes for the input: the file a link points to, never the link.
    static std::u16string replacedFile(const std::u16string& input);
    // A replace mode would write over a read-only original of the user's (never done).
    bool refusesReplacing(const std::u16string& input) const;

private:
    const IDesktopSettings& settings_;
    const ILaunchedFromEmailClient& launch_;
};
