/*
 * Works out which paths a placement may write, without writing anything itself. The output mode
 * comes first, since it selects the modifier and whether a backup path exists at all. Names are
 * then built beside the input and, in single-folder mode, only their file name is carried over to
 * the batch directory. Nothing here looks for taken names; OutputFinalizer does that with the
 * resolved paths.
 */
#include "workflow/placement/OutputPathResolver.h"

#include "platform/os/Files.h"
#include "utils/PathUtils.h"
#include "workflow/placement/PlacementNames.h"

OutputFinalizationMode OutputPathResolver::outputMode() const {
    if (launch_.isShellLaunch()) {
        if (launch_.isShellOptimizedCopies())
            return OutputOptimizedCopy;
        if (launch_.isShellBackupAndReplace())
            return OutputBackupAndReplace;
        if (launch_.isShellReplaceOriginals())
            return OutputReplaceOriginal;
    }
    // Also reached by a shell launch with another action, such as optimizing a zip.
    return static_cast<OutputFinalizationMode>(settings_.getOutputFinalizationMode());
}

std::u16string OutputPathResolver::modifiedName(const std::u16string& input, bool copy) const {
    if (input.empty())
        return {};
    std::u16string modifier = copy ? settings_.getModifier() : settings_.getModifierBackup();
    const bool after = copy ? settings_.getModifierAfter() : settings_.getModifierAfterBackup();
    // Both settings are needed: without relocation, a copy with no modifier would get the input's
    // own path.
    if (settings_.getKeepOriginalFilenames() && settings_.getSingleFolder())
        modifier.clear();
    const std::u16string folder = qvutils::parent(input);
    // The modifier travels with the extension, so only the stem can be cut: "Plan.pptx" becomes
    // "Plan (Trimora Copy).pptx".
    if (after)
        return qvutils::join(folder, fittedFileName({}, qvutils::stem(input), modifier + qvutils::extension(input)));
    return qvutils::join(folder, fittedFileName(modifier, qvutils::stem(input), qvutils::extension(input)));
}

std::u16string OutputPathResolver::optimizedCopyPath(const std::u16string& input) const {
    return modifiedName(input, outputMode() == OutputOptimizedCopy);
}

std::u16string OutputPathResolver::relocateToBatchDirectory(const std::u16string& path) const {
    if (path.empty() || !settings_.getSingleFolder())
        return {};
    return qvutils::join(settings_.getBatchDirectory(), qvutils::fileName(path));
}

void OutputPathResolver::resolvePaths(const std::u16string& input, std::u16string& outputPath,
                                      std::u16string& backupPath) const {
    const OutputFinalizationMode mode = outputMode();
    backupPath.clear();
    if (mode != OutputOptimizedCopy) {
        outputPath = replacedFile(input);
    } else {
        outputPath = modifiedName(input, true);
        // An empty path makes finalize answer NoOutputPath. A relocated path may still be the
        // input itself, which finalize checks before copying.
        if (settings_.getSingleFolder())
            outputPath = relocateToBatchDirectory(outputPath);
        else if (outputPath == input)
            outputPath.clear();
    }
    if (mode == OutputBackupAndReplace) {
        // Built from the resolved file, so the backup of a linked document takes the name and
        // folder of the real one.
        backupPath = modifiedName(outputPath, false);
        if (settings_.getSingleFolder())
            backupPath = relocateToBatchDirectory(backupPath);
    }
}

std::u16string OutputPathResolver::replacedFile(const std::u16string& input) { return os::realPath(input); }

bool OutputPathResolver::refusesReplacing(const std::u16string& input) const {
    // Writability matters only when a replace mode would touch the user's own file, so it is asked
    // last.
    return outputMode() != OutputOptimizedCopy && !launch_.worksOnCopies() && !os::isWritableByUser(input);
}
