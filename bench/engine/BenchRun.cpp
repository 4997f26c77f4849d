/*
 * Turns the command-line options into a settings profile, runs the desktop optimiser on one file
 * with it and reduces the status it leaves to a byte count and a line of text. optimizeFile is the
 * centre: profileOf feeds it, placeOutput copies out a finished result, and outcomeWord picks the
 * prefix for whatever is neither optimised, unreduced nor cancelled. The lookups by detected type
 * read the format table, so a caller can ask about a type before it starts a run.
 */
#include "BenchRun.h"

#include <stdexcept>

#include "engine/detect/DetectFileType.h"
#include "platform/os/Files.h"
#include "settings/object/PPSettings.h"
#include "settings/profiles/TRMUserSettingsProfile.h"
#include "strings/DesktopStringIds.h"
#include "workflow/callbacks/SingleFileRun.h"
#include "workflow/optimizer/DesktopOptimizer.h"
#include "workflow/optimizer/FormatTable.h"

namespace {

// Discards what it is told; advance answers false on each call.
struct QuietProgress : qvng::IProgress {
    void complete() override {}
    void addWork(int, bool) override {}
    bool advance(int, bool) override { return false; }
};

// One set of picture values goes to all five picture slots and one set of office values to all
// three office slots, so an option acts alike whatever the file's format. A new profile option has
// to be copied here to reach the optimiser.
std::shared_ptr<TRMUserSettingsProfile> profileOf(const BenchOptions& o) {
    ImageSettings pictures;
    pictures.setJPEGQualityLevel(o.jpegQualityLevel);
    pictures.screenWidth = o.screenWidth;
    pictures.screenHeight = o.screenHeight;
    pictures.allowResizing = o.allowResizing;
    pictures.allowJPEGConversion = o.allowJPEGConversion;
    OfficeImageOptions office;
    office.deleteCroppedAreas = o.deleteCroppedAreas;
    office.flattenEmbeddedObjects = o.flattenEmbeddedObjects;
    auto profile = std::make_shared<TRMUserSettingsProfile>();
    profile->setPPTImageSettings(pictures);
    profile->setWordImageSettings(pictures);
    profile->setExcelImageSettings(pictures);
    profile->setJPEGImageSettings(pictures);
    profile->setPDFImageSettings(pictures);
    profile->setPPTOfficeSettings(office);
    profile->setWordOfficeSettings(office);
    profile->setExcelOfficeSettings(office);
    profile->setJPEGRemoveEXIF(o.removeExif);
    return profile;
}

// Serves for messages and type names as well as for paths.
std::string narrow(const std::u16string& text) { return os::nativePath(text); }

// The skip decision's answers (a tag, too small, a type not chosen) leave a file alone on purpose.
bool isSkip(int messageId) {
    return messageId == IDS_ALREADY_OPTIMIZED || messageId == IDS_FILE_TOO_SMALL || messageId == IDS_TYPE_NOT_SELECTED;
}

// Pictures left whole on purpose: the file is sound, only not made smaller.
bool isLeftWhole(int messageId) {
    return messageId == IDS_PICTURE_METADATA_OVER_LIMIT || messageId == IDS_NOT_REDUCED_PICTURES_OVER_METADATA_LIMIT ||
           messageId == IDS_PICTURE_TOO_MANY_SCANS;
}

// Any id that neither isSkip nor isLeftWhole lists reads as a failure, so a new deliberate refusal
// must be added to one of them.
std::string outcomeWord(int messageId) {
    if (isSkip(messageId))
        return "skipped: ";
    return isLeftWhole(messageId) ? "not reduced: " : "failed: ";
}

} // namespace

// Placed as the system places a user's file: whole or not at all, with the mode of a new file
// rather than the 0600 of the temporary one.
std::int64_t placeOutput(const std::u16string& result, const std::string& output) {
    const std::u16string target = os::fromNativePath(output);
    if (const os::Win32Error e = os::copyFile(result, target, true)) {
        std::string reason = narrow(os::systemMessage(e).value_or(u"error"));
        // Cuts trailing blanks and line ends so that the bracket closes right after the text. If
        // the text is all blanks, find_last_not_of gives npos, npos + 1 wraps to 0 and the whole
        // string is erased.
        reason.erase(reason.find_last_not_of(" \r\n") + 1);
        throw std::runtime_error("the output cannot be written (" + reason + "): " + output);
    }
    os::FileInfo info;
    os::fileInfo(target, info);
    return info.size;
}

int detectType(const std::string& path) { return DetectFileType(os::fromNativePath(path)).getFileType(); }

std::string typeName(int detectedType) { return narrow(formatFor(detectedType).name); }

bool hasOptimizer(int detectedType) { return formatFor(detectedType).optimize != nullptr; }

bool isDamaged(const std::string& path) { return isDamagedCompoundFile(os::fromNativePath(path)); }

Outcome optimizeFile(const std::string& input, const std::string& output, const BenchOptions& options,
                     IWordResaver& resaver) {
    PPSettings settings(SettingsTypeDesktop, nullptr);
    for (auto select : {&PPSettings::setOptimizePowerPoint, &PPSettings::setOptimizeWord, &PPSettings::setOptimizeExcel,
                        &PPSettings::setOptimizeJPEG, &PPSettings::setOptimizePNG, &PPSettings::setOptimizePDF,
                        &PPSettings::setOptimizeTIFF, &PPSettings::setOptimizeZip})
        (settings.*select)(true);
    settings.setReoptimizeOptimizedFiles(!options.asDesktop);
    settings.setOptimizeMinimumSize(0);
    QuietProgress progress;
    SingleFileRun run(os::fromNativePath(input));
    run.flatten = options.flattenEmbeddedObjects;
    // The one run object fills several of the optimiser's roles. run, settings and progress are
    // declared first, so they outlive the optimiser that is handed them.
    DesktopOptimizer optimizer(run, settings, run, progress, run, run, run, run.done, run, run, profileOf(options));
    optimizer.setWritesTag(options.asDesktop);
    // The result stays at resultPath until the optimised case below copies it to output.
    optimizer.setPlacesOutput(false);
    optimizer.setWordResaver(resaver);
    // After a refusal optimize is not called, and the switch reports what run already holds.
    if (optimizer.shouldOptimize(run.done))
        optimizer.optimize(run.done, false);

    switch (run.done.status) {
    case OptimizeStatusOptimized: {
        std::string text = "optimised";
        if (run.done.embeddedObjectsFlattened)
            text += " (objects flattened)";
        if (run.done.picturesOverMetadataLimit)
            text += " (pictures left for their metadata)";
        // An exception from placeOutput leaves this function, so callers need runGuarded around
        // it.
        return {placeOutput(optimizer.resultPath(), output), text};
    }
    case OptimizeStatusNotReduced:
        return {-1, "not reduced"};
    case OptimizeStatusCancelled:
        return {-1, "cancelled"};
    default:
        return {-1, outcomeWord(run.resultMessageId) + narrow(run.statusText)};
    }
}
