// Optimises one file of a progress run. The pre-checks (shouldOptimize) run on the main thread;
// optimize runs on the worker: it detects the type, asks the skip decision, runs the format's
// optimiser from the format table into a temporary file, keeps the result only when it saves at
// least 10240 bytes, writes the tag, fixes the package, places the result and gives it the
// original's times. Everything it learns goes out through the callback interfaces; it never
// touches the file list or a window. Every failure ends the current file only, with its message
// and status; nothing escapes optimize. Pictures left for their metadata are named in the result:
// a flag of an optimised file, the message of one that is not reduced. The XML platform must be up
// (the program acquires it once at start; its use count is not for worker threads).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/settings/IProgress.h"
#include "engine/skip/IFlattenEO.h"
#include "engine/skip/IShouldOptimizeFile.h"
#include "engine/streams/TempFile.h"
#include "engine/zip/ExpansionBudget.h"
#include "settings/object/IDesktopSettings.h"
#include "settings/profiles/ITRMSettingsProfile.h"
#include "workflow/callbacks/ICollisionResolution.h"
#include "workflow/callbacks/IDesktopLogging.h"
#include "workflow/callbacks/IInOutFilenames.h"
#include "workflow/callbacks/ILaunchedFromEmailClient.h"
#include "workflow/callbacks/IOptimizeResult.h"
#include "workflow/callbacks/IReportOptimizationDone.h"
#include "workflow/callbacks/ISettingsType.h"
#include "workflow/callbacks/ReportOptimizationDone.h"
#include "workflow/optimizer/FileProgress.h"
#include "workflow/optimizer/IWordResaver.h"

class DetectFileType;
class FormatSettings;
class PathReadWriteError;
struct FormatJob;

class DesktopOptimizer {
public:
    static constexpr std::uint64_t kMinimumSaving = ::kMinimumSaving;

    // Stores the interfaces (none owned; all must outlive the optimiser) and creates the output
    // and scratch temporary files (TempFileCreationException passes out).
    DesktopOptimizer(IInOutFilenames& files, const IDesktopSettings& settings, IOptimizeResult& result,
                     qvng::IProgress& progress, IDesktopLogging& logging, IFlattenEO& flatten,
                     ISettingsType& settingsType, IReportOptimizationDone& done, ILaunchedFromEmailClient& launch,
                     ICollisionResolution& collisions, std::shared_ptr<const ITRMSettingsProfile> profile);
    ~DesktopOptimizer();
    DesktopOptimizer(const DesktopOptimizer&) = delete;
    DesktopOptimizer& operator=(const DesktopOptimizer&) = delete;

    // The pre-checks: the input exists and reads, the output folder takes a new file, the type is
    // one the program handles. False, with status and message set, when one fails.
    bool shouldOptimize(IReportOptimizationDone& sink);
    // The work. nested: an entry of a zip archive (no placement, no own progress item).
    void optimize(IReportOptimizationDone& sink, bool nested);

    // One entry of a container, optimised into output with the budget the container gave it (one
    // level deeper, same allowance); its outcome in record, its messages kept from the container's.
    void optimizeEntry(const std::u16string& entryPath, const std::u16string& output, const ExpansionBudget& budget,
                       ReportOptimizationDone& record);
    // The allowance of the file the user gave while an entry of a container in it is optimised;
    // none for the file itself.
    const std::optional<ExpansionBudget>& enclosingBudget() const { return enclosingBudget_; }
    const IDesktopSettings& settings() const { return settings_; }
    IShouldOptimizeFile& skipDecision();

    // The measuring program leaves out the tag and the placement; the result then stays in the
    // output file (resultPath) for it to copy.
    void setWritesTag(bool value) { writesTag_ = value; }
    void setPlacesOutput(bool value) { placesOutput_ = value; }
    const std::u16string& resultPath() const { return output_; }
    // The re-saver for Word 97-2003 documents: a run gives its files one they share. LibreOffice's, for
    // this file alone, by default.
    void setWordResaver(IWordResaver& resaver) { wordResaver_ = &resaver; }

private:
    struct InputState {
        std::int64_t size = -1;
        std::int64_t modifiedNs = 0;
    };

    bool checkInputExists(IReportOptimizationDone& sink);
    bool checkOutputPaths(IReportOptimizationDone& sink);
    bool checkInputReads(IReportOptimizationDone& sink);
    bool checkFileType(IReportOptimizationDone& sink);
    bool optimizeByType(int detectedType, IReportOptimizationDone& sink, bool nested);
    // What a format's optimiser is given for the input, which the work reads as detectedType.
    FormatJob formatJob(int detectedType, const std::u16string& input, IReportOptimizationDone& sink,
                        const FormatSettings& adapters, bool nested);
    bool runFormat(FormatJob& job);
    bool isReducedEnough(IReportOptimizationDone& sink);
    bool writeTag(FormatJob& job, IReportOptimizationDone& sink);
    bool fixPackage(int detectedType, IReportOptimizationDone& sink);
    bool finishOutput(IReportOptimizationDone& sink);
    // No backup is made: e-mail runs, and Explorer actions that work on copies or replace originals.
    bool isSilentPlacement() const;
    bool originalUnchanged() const;
    void failReading(IReportOptimizationDone& sink, int reasonId);
    void reportPathError(const PathReadWriteError& error, int codeMessageId, IReportOptimizationDone& sink);

    IInOutFilenames& files_;
    const IDesktopSettings& settings_;
    IOptimizeResult* result_;
    FileProgress progress_; // the run's, with the file's notices
    IDesktopLogging& logging_;
    IFlattenEO& flatten_;
    ISettingsType& settingsType_;
    IReportOptimizationDone& done_;
    ILaunchedFromEmailClient& launch_;
    ICollisionResolution& collisions_;
    std::shared_ptr<const ITRMSettingsProfile> profile_;
    bool allowNewVersion_ = false;
    TempFile outputFile_;
    TempFile scratchFile_;
    std::u16string output_; // the output file of the current (possibly nested) call
    InputState inputState_; // the original when the work began
    std::optional<ExpansionBudget> enclosingBudget_;
    bool writesTag_ = true;
    bool placesOutput_ = true;
    // The type the pre-checks found for this input: the work does not open the file again to learn it.
    std::optional<std::pair<std::u16string, int>> checkedType_;
    std::unique_ptr<IShouldOptimizeFile> skipDecision_;
    std::unique_ptr<IWordResaver> ownResaver_;
    IWordResaver* wordResaver_;
};
