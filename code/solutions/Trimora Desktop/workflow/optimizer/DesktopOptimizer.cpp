/*
 * Takes one file from its pre-checks to its placed result. shouldOptimize tests the input and the
 * destination and remembers the detected type; optimize then runs the format's optimiser into a
 * temporary output, checks the saving, tags and repairs that output, and hands it to finishOutput
 * for placement. Failures end as a message in result_ and a status in the sink. For files inside a
 * container, optimizeEntry calls optimize again with the input, output and result swapped, so
 * these members always belong to the file currently being worked on.
 */
#include "workflow/optimizer/DesktopOptimizer.h"

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "engine/detect/DetectFileType.h"
#include "engine/ole/OLEStorageException.h"
#include "engine/versioncheck/OldVersion.h"
#include "engine/ole/PP97DualStorage.h"
#include "engine/versioncheck/NewVersion.h"
#include "engine/skip/OfficeTagSettingsImpl.h"
#include "engine/skip/PDFTagSettingsImpl.h"
#include "engine/skip/ShouldOptimizeFileExImpl.h"
#include "platform/imaging/BufferPool.h"
#include "platform/os/Files.h"
#include "settings/constants/StringResources.h"
#include "settings/object/Registry.h"
#include "settings/profiles/TRMUserSettingsProfile.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"
#include "utils/PathUtils.h"
#include "utils/ScopeGuard.h"
#include "workflow/common/Uuid.h"
#include "workflow/filelist/FileToOptimize.h"
#include "workflow/optimizer/FormatTable.h"
#include "workflow/optimizer/LibreOfficeWordResaver.h"
#include "workflow/placement/FileManager.h"
#include "workflow/placement/OutputFinalizer.h"
#include "workflow/placement/OutputPathResolver.h"
#include "workflow/placement/PathReadWriteError.h"

namespace {

// Messages of entries inside a container stay with the entry: the container's text is its own.
class DiscardedResult : public IOptimizeResult {
public:
    void setResultText(const std::u16string&) override {}
    void setResultMessage(int) override {}
    void reportException(const Exception&) override {}
    void reportFormatted(int, int, const std::u16string&) override {}
};

// Signed form of the size for the skip decision; a missing file gives 0.
std::int64_t sizeOf(const std::u16string& path) { return static_cast<std::int64_t>(fileSizeOf(path)); }

} // namespace

// Without a profile the user's settings profile is used. result is kept as a pointer, since
// optimizeEntry exchanges it, and must outlive the optimiser; output_ starts at the temporary
// output file and is exchanged in the same way.
DesktopOptimizer::DesktopOptimizer(IInOutFilenames& files, const IDesktopSettings& settings, IOptimizeResult& result,
                                   qvng::IProgress& progress, IDesktopLogging& logging, IFlattenEO& flatten,
                                   ISettingsType& settingsType, IReportOptimizationDone& done,
                                   ILaunchedFromEmailClient& launch, ICollisionResolution& collisions,
                                   std::shared_ptr<const ITRMSettingsProfile> profile)
    : files_(files), settings_(settings), result_(&result), progress_(progress), logging_(logging), flatten_(flatten),
      settingsType_(settingsType), done_(done), launch_(launch), collisions_(collisions),
      profile_(profile ? std::move(profile) : std::make_shared<TRMUserSettingsProfile>()),
      output_(outputFile_.getPath()), skipDecision_(std::make_unique<ShouldOptimizeFileExImpl>()),
      ownResaver_(std::make_unique<LibreOfficeWordResaver>()), wordResaver_(ownResaver_.get()) {}

DesktopOptimizer::~DesktopOptimizer() = default;

IShouldOptimizeFile& DesktopOptimizer::skipDecision() { return *skipDecision_; }

// ---- pre-checks ----

bool DesktopOptimizer::shouldOptimize(IReportOptimizationDone& sink) {
    // Stops at the first check that fails, so a file gets one message. Existence comes first
    // because the later checks read the path, and the type comes last because it has to open and
    // examine the file.
    return checkInputExists(sink) && checkOutputPaths(sink) && checkInputReads(sink) && checkFileType(sink);
}

// The reason is a string of its own that is put into the general message about an unreadable
// original.
void DesktopOptimizer::failReading(IReportOptimizationDone& sink, int reasonId) {
    result_->setResultText(formatMessage(loadString(IDS_CANNOT_READ_ORIGINAL), {loadString(reasonId)}));
    sink.setStatus(OptimizeStatusFailed);
}

// A full disk says so (status 2); else the message with its reason when the cause is a common one
// (status 2), or the code form with the error's description (status 6).
void DesktopOptimizer::reportPathError(const PathReadWriteError& error, int codeMessageId, IReportOptimizationDone& sink) {
    // Tested first, since a full disk would otherwise be reported by whichever general message the
    // failing step passed in.
    if (os::isDiskFull(error.result())) {
        result_->setResultMessage(IDS_DISK_FULL);
        sink.setStatus(OptimizeStatusFailed);
    } else if (!error.reasonText().empty()) {
        result_->setResultText(error.message());
        sink.setStatus(OptimizeStatusFailed);
    } else {
        result_->reportFormatted(codeMessageId, error.result(), error.detail().getDescription());
        sink.setStatus(OptimizeStatusError);
    }
}

bool DesktopOptimizer::checkInputExists(IReportOptimizationDone& sink) {
    if (os::exists(files_.getInputPath()))
        return true;
    failReading(sink, IDS_REASON_FILE_MISSING);
    return false;
}

bool DesktopOptimizer::checkOutputPaths(IReportOptimizationDone& sink) {
    const OutputPathResolver resolver(settings_, launch_);
    const OutputFinalizationMode mode = resolver.outputMode();
    // A replacement that the resolver refuses is shown as a denied access, before time is spent on
    // optimising.
    if (resolver.refusesReplacing(files_.getInputPath())) {
        reportPathError(PathReadWriteError::fromWin32(os::ERROR_ACCESS_DENIED, IDS_CANNOT_REPLACE_ORIGINAL),
                        IDS_CANNOT_SAVE_OPTIMIZED_CODE, sink);
        return false;
    }
    // The folder the placement writes to: the batch directory receives copies, and backups where
    // one is made; results replace their input's own file beside it (where a link points; e-mail
    // runs replace their copies there).
    const bool backup = mode == OutputBackupAndReplace && !isSilentPlacement();
    // For /d/a.pptx, a run that writes copies without a single folder probes /d. If that path is a
    // link to /e/a.pptx and the original is replaced, it probes /e, as the file there is the one
    // exchanged.
    const std::u16string input = files_.getInputPath();
    const std::u16string folder =
        settings_.getSingleFolder() && (mode == OutputOptimizedCopy || backup)
            ? settings_.getBatchDirectory()
            : qvutils::parent(mode == OutputOptimizedCopy ? input : OutputPathResolver::replacedFile(input));
    const int messageId = backup ? IDS_CANNOT_WRITE_BACKUP : IDS_CANNOT_WRITE_OPTIMIZED;
    const int codeMessageId = backup ? IDS_CANNOT_WRITE_BACKUP_CODE : IDS_CANNOT_WRITE_OPTIMIZED_CODE;
    const auto uuid = newUuidText();
    if (!uuid) {
        result_->reportFormatted(codeMessageId, 8, u"Failed to generate unique path");
        sink.setStatus(OptimizeStatusFailed);
        return false;
    }
    // A new file of a name nobody uses, removed at once.
    const std::u16string probe = qvutils::join(folder, *uuid);
    // The x makes the call fail if the name exists, so the probe cannot empty a file of the
    // user's. It shows early that the folder takes new files, instead of after the whole
    // optimisation.
    if (std::FILE* f = os::openFile(probe, "wbx")) {
        std::fclose(f);
        os::deleteFile(probe);
        return true;
    }
    reportPathError(PathReadWriteError::fromWin32(os::win32FromErrno(errno, !os::isDirectory(folder)), messageId),
                    codeMessageId, sink);
    return false;
}

bool DesktopOptimizer::checkInputReads(IReportOptimizationDone& sink) {
    // Opened only to learn whether reading is allowed; a file that exists may still refuse it.
    if (std::FILE* f = os::openFile(files_.getInputPath(), "rb")) {
        std::fclose(f);
        return true;
    }
    const PathReadWriteError error = PathReadWriteError::fromWin32(os::win32FromErrno(errno), IDS_CANNOT_READ_ORIGINAL);
    result_->setResultText(error.message());
    sink.setStatus(OptimizeStatusFailed);
    return false;
}

bool DesktopOptimizer::checkFileType(IReportOptimizationDone& sink) {
    int type = DetectFileType::Unknown;
    try {
        type = DetectFileType(files_.getInputPath()).getFileType();
    } catch (const OLEStorageSharingException&) {
        failReading(sink, IDS_REASON_FILE_IN_USE);
        return false;
    }
    // A compound file that cannot be read whole is named for what it is, whatever its streams
    // made the detection think; its optimiser would drop or fail on the damaged parts.
    const int messageId = isDamagedCompoundFile(files_.getInputPath()) ? IDS_FILE_DAMAGED
                          : type == DetectFileType::Unknown           ? IDS_FILE_TYPE_NOT_SUPPORTED
                          : type == DetectFileType::EncryptedOffice   ? IDS_ENCRYPTED_FILE
                          : type == DetectFileType::SignedOpenXML     ? IDS_DIGITALLY_SIGNED_FILE
                                                                      : 0;
    if (messageId == 0) {
        // Kept together with its path, so that optimize can skip a second detection for this same
        // file.
        checkedType_.emplace(files_.getInputPath(), type);
        return true;
    }
    result_->setResultMessage(messageId);
    sink.setStatus(OptimizeStatusFailed);
    return false;
}

// ---- the work ----

void DesktopOptimizer::optimize(IReportOptimizationDone& sink, bool nested) {
    // The pictures of one file reuse each other's pixel buffers; they go back when the file ends.
    const imaging::BufferPoolScope pictureBuffers;
    const std::u16string originalInput = files_.getInputPath();
    // A converted stand-in never outlives the call: the result is placed for the file the user added.
    const qvutils::ScopeGuard restoreInput([&] { files_.setInputPath(originalInput); });
    if (!nested)
        progress_.clearNotices(); // an entry's notices are its container's
    try {
        // Read anew for each call and passed on to the format's optimiser through the job.
        allowNewVersion_ = Registry().skipNewVersionTest;
        os::FileInfo info;
        // Taken before any work, for originalUnchanged to compare at placement. Entries leave it
        // alone, because it must go on describing the container.
        if (!nested && os::fileInfo(originalInput, info) == os::ERROR_SUCCESS_)
            inputState_ = {info.size, info.modifiedNs};
        // The path is compared because the remembered type may belong to another file; entries are
        // always detected afresh.
        const int type = !nested && checkedType_ && checkedType_->first == originalInput
                             ? checkedType_->second
                             : DetectFileType(originalInput).getFileType();
        TempFilePtr converted;
        bool produced = false;
        // Runs at most twice: first with the file itself, then with its extracted 97 part. A
        // second OldVersionException finds converted set and goes on to the outer handler, which
        // reports the version as too old.
        for (;;) {
            try {
                produced = optimizeByType(type, sink, nested);
                break;
            } catch (const OldVersionException&) {
                // A PowerPoint 95/97 dual-format file: its 97 part stands in for it.
                PP97DualStorage dual(originalInput);
                if (converted || !dual.hasDualStorage())
                    throw;
                converted = dual.extractToTempFile();
                files_.setInputPath(converted->getPath());
            }
        }
        // Put back before the size check, so the saving is measured against the file the user
        // added and not against the smaller extracted part.
        files_.setInputPath(originalInput);
        if (!produced || !isReducedEnough(sink))
            return;
        // The tag is written only once the saving is known to be enough. Its job is built anew
        // with the original path, since the input may have been the extracted part during the
        // optimisation.
        if (writesTag_ && formatFor(type).writeTag) {
            const FormatSettings adapters(profile_);
            FormatJob job = formatJob(type, originalInput, sink, adapters, nested);
            if (!writeTag(job, sink))
                return;
        }
        // Tagging and repairing change the output's size, so a saving that was just enough before
        // may be too small now and is checked again.
        if (!fixPackage(type, sink) || !isReducedEnough(sink))
            return;
        // An entry's output is left where optimizeEntry's caller asked for it; only a file of the
        // run itself is placed.
        if (!nested && placesOutput_ && !finishOutput(sink))
            return;
        // Set last, after placement, so a file does not count as optimised while its result can
        // still fail to arrive.
        sink.setStatus(OptimizeStatusOptimized);
        sink.setPicturesOverMetadataLimit(progress_.picturesOverMetadataLimit());
    } catch (const OldVersionException&) {
        result_->setResultMessage(IDS_VERSION_TOO_OLD);
        sink.setStatus(OptimizeStatusFailed);
    } catch (const NewVersionException&) {
        result_->setResultMessage(IDS_VERSION_TOO_NEW);
        sink.setStatus(OptimizeStatusFailed);
    } catch (const OLEStorageSharingException&) {
        failReading(sink, IDS_REASON_FILE_IN_USE);
    } catch (const OLEStorageNotStorageException&) {
        result_->setResultMessage(IDS_FILE_TYPE_NOT_SUPPORTED);
        sink.setStatus(OptimizeStatusFailed);
    } catch (const OLEStorageDamagedException&) {
        result_->setResultMessage(IDS_FILE_DAMAGED);
        sink.setStatus(OptimizeStatusFailed);
    } catch (const Exception& e) {
        // A file refused for passing one of the engine's limits, or one that contradicts its own
        // structure, is the file's matter, not an error of the program.
        if (e.meansBeyondLimits()) {
            result_->setResultMessage(IDS_FILE_TOO_COMPLEX);
            sink.setStatus(OptimizeStatusFailed);
        } else if (e.meansDamagedFile()) {
            result_->setResultMessage(IDS_FILE_DAMAGED);
            sink.setStatus(OptimizeStatusFailed);
        } else {
            // A full disk counts as a failure of this file; other exceptions that reach this
            // branch get the error status.
            result_->reportException(e);
            sink.setStatus(e.meansDiskFull() ? OptimizeStatusFailed : OptimizeStatusError);
        }
    } catch (...) {
        result_->reportFormatted(IDS_UNEXPECTED_EXCEPTION, 0, {});
        sink.setStatus(OptimizeStatusError);
    }
}

// Returns true when output_ holds a result to judge. On false the status has already been set, so
// optimize just returns.
bool DesktopOptimizer::optimizeByType(int detectedType, IReportOptimizationDone& sink, bool nested) {
    const int state = files_.getDestinationState();
    // Only states 1 and 2 are skipped here. Entries that share a name within the run, 3 to 5, go
    // on, and the placement can still report a skip for them.
    if (collisions_.getCollisionAction() == 2 && (state == DestinationCopyExists || state == DestinationBackupExists)) {
        // No optimiser runs for a skipped file, so its share of the progress is added and
        // completed here.
        progress_.addWork(1000, false);
        progress_.complete();
        sink.setStatus(OptimizeStatusCancelled); // skipped by the user's answer
        return false;
    }
    const std::u16string input = files_.getInputPath();
    const OfficeTagSettingsImpl officeTag(flatten_, profile_);
    const PDFTagSettingsImpl pdfTag(profile_);
    // Asked before the file is held open, so a file that is too small, not selected or already
    // optimised costs no more than this decision.
    switch (skipDecision_->shouldOptimize(static_cast<DetectFileType::Type>(detectedType), input, sizeOf(input),
                                          settings_, &pdfTag, &officeTag)) {
    case IShouldOptimizeFile::Optimize:
        break;
    case IShouldOptimizeFile::TooSmall:
        result_->setResultMessage(IDS_FILE_TOO_SMALL);
        sink.setStatus(OptimizeStatusFailed);
        return false;
    case IShouldOptimizeFile::TypeNotSelected:
        result_->setResultMessage(IDS_TYPE_NOT_SELECTED);
        sink.setStatus(OptimizeStatusFailed);
        return false;
    case IShouldOptimizeFile::AlreadyOptimized:
        result_->setResultMessage(IDS_ALREADY_OPTIMIZED);
        sink.setStatus(OptimizeStatusFailed);
        return false;
    // Other answers bring no message of their own, only the failed status.
    default:
        sink.setStatus(OptimizeStatusFailed);
        return false;
    }

    // Held open while its optimiser reads it. Other writers are not stopped on this system, so its
    // size and time are taken to refuse a replacement of a file that changed meanwhile.
    std::FILE* held = os::openFile(input, "rb");
    if (!held) {
        reportPathError(PathReadWriteError::fromWin32(os::win32FromErrno(errno), IDS_CANNOT_READ_ORIGINAL),
                        IDS_CANNOT_READ_ORIGINAL_CODE, sink);
        return false;
    }
    // A guard, because the optimiser may leave by an exception, and the handle must be closed then
    // too.
    const qvutils::ScopeGuard closeInput([held] { std::fclose(held); });
    const FormatSettings adapters(profile_);
    FormatJob job = formatJob(detectedType, input, sink, adapters, nested);
    // For a file of the run, exceptions must reach optimize, whose loop and handlers depend on
    // them.
    if (!nested)
        return runFormat(job);
    // For an entry they stop here, so that one bad picture or embedded file does not end its
    // container. An old-version exception from the entry's optimiser therefore does not lead to
    // the attempt with the 97 part.
    try {
        return runFormat(job);
    } catch (...) {
        sink.setStatus(OptimizeStatusNotReduced); // an entry that fails stays as it is stored
        return false;
    }
}

// Builds the job for both the optimiser and the tag step, so they agree on output, settings and
// profile. It takes output_ and result_ as they are now; within optimizeEntry these are the
// entry's output and the discarding result.
FormatJob DesktopOptimizer::formatJob(int detectedType, const std::u16string& input, IReportOptimizationDone& sink,
                                      const FormatSettings& adapters, bool nested) {
    return FormatJob{.optimizer = *this,
                     .detectedType = detectedType,
                     .input = input,
                     .output = output_,
                     .scratch = scratchFile_.getPath(),
                     .progress = progress_,
                     .result = *result_,
                     .done = sink,
                     .settings = adapters,
                     .profile = profile_,
                     .flatten = flatten_,
                     .logging = logging_,
                     .wordResaver = *wordResaver_,
                     .allowNewVersion = allowNewVersion_,
                     .nested = nested};
}

bool DesktopOptimizer::runFormat(FormatJob& job) {
    // The row is looked up by the detected type, not by the file's extension.
    const FormatRow& format = formatFor(job.detectedType);
    if (format.optimize)
        return format.optimize(job);
    // A recognised type whose optimiser is not part of the program ends with a reason, not "running".
    result_->setResultMessage(IDS_FILE_TYPE_NOT_SUPPORTED);
    job.done.setStatus(OptimizeStatusFailed);
    return false;
}

bool DesktopOptimizer::isReducedEnough(IReportOptimizationDone& sink) {
    const std::uint64_t input = fileSizeOf(files_.getInputPath());
    const std::uint64_t output = fileSizeOf(output_);
    // The comparison guards the unsigned subtraction: with an input of 100 and an output of 120,
    // the difference would wrap to a huge number and pass as a saving.
    if (output < input && input - output >= kMinimumSaving)
        return true;
    if (progress_.picturesOverMetadataLimit()) {
        // Not a bare "not reduced": the pictures left may be what would have made it smaller.
        result_->setResultMessage(IDS_NOT_REDUCED_PICTURES_OVER_METADATA_LIMIT);
        sink.setStatus(OptimizeStatusFailed);
        return false;
    }
    // Needs no message: the status says it, and countProblemFiles counts it among the problem
    // files.
    sink.setStatus(OptimizeStatusNotReduced);
    return false;
}

// A false return and an exception end alike, as a failed file; only a full disk gets its own
// message. The file is not placed then, since optimize returns before finishOutput.
bool DesktopOptimizer::writeTag(FormatJob& job, IReportOptimizationDone& sink) {
    int messageId = IDS_CANNOT_TAG;
    try {
        if (formatFor(job.detectedType).writeTag(job))
            return true;
    } catch (const Exception& e) {
        messageId = e.meansDiskFull() ? IDS_DISK_FULL : IDS_CANNOT_TAG;
    } catch (...) {
    }
    result_->setResultMessage(messageId);
    sink.setStatus(OptimizeStatusFailed);
    return false;
}

bool DesktopOptimizer::fixPackage(int detectedType, IReportOptimizationDone& sink) {
    // A format without a fixer has nothing to repair and passes.
    const PackageFixer fix = formatFor(detectedType).fixPackage;
    if (!fix)
        return true;
    int messageId = IDS_CANNOT_REFORMAT_PPTX;
    try {
        // Works on the output in place, so after an exception its content cannot be relied on and
        // the file fails.
        fix(output_);
        return true;
    } catch (const Exception& e) {
        messageId = e.meansDiskFull() ? IDS_DISK_FULL : IDS_CANNOT_REFORMAT_PPTX;
    } catch (...) {
    }
    result_->setResultMessage(messageId);
    sink.setStatus(OptimizeStatusFailed);
    return false;
}

// A file whose details cannot be read any more counts as changed, so a doubtful case is not
// replaced. Equal size with a newer time is a change as well.
bool DesktopOptimizer::originalUnchanged() const {
    os::FileInfo info;
    return os::fileInfo(files_.getInputPath(), info) == os::ERROR_SUCCESS_ && info.size == inputState_.size &&
           info.modifiedNs == inputState_.modifiedNs;
}

// True for runs on copies, and for shell launches set to replace originals. checkOutputPaths uses
// the same answer to expect no backup, so the probe and the placement must keep sharing it.
bool DesktopOptimizer::isSilentPlacement() const {
    return launch_.worksOnCopies() || (launch_.isShellLaunch() && launch_.isShellReplaceOriginals());
}

bool DesktopOptimizer::finishOutput(IReportOptimizationDone& sink) {
    const OutputPathResolver resolver(settings_, launch_);
    const OutputFinalizationMode mode = resolver.outputMode();
    // A separate copy leaves the original alone, so a change during the run matters only when the
    // original is to be replaced.
    if (mode != OutputOptimizedCopy && !originalUnchanged()) {
        result_->setResultMessage(IDS_ORIGINAL_CHANGED);
        sink.setStatus(OptimizeStatusFailed);
        return false;
    }
    os::FileInfo times;
    // Read before placing, because in the replacing modes the input path holds the result
    // afterwards and the original's times would be lost.
    const bool haveTimes = (mode != OutputOptimizedCopy || settings_.getOriginalDatetime()) &&
                           os::fileInfo(files_.getInputPath(), times) == os::ERROR_SUCCESS_;

    FileManager fileManager;
    OutputFinalizer finalizer(output_, fileManager, files_, settings_, launch_, collisions_);
    const PlacementResult placed = finalizer.finalize(isSilentPlacement());
    // A skip arrives as Placed with a flag; it must be caught here, before the code below treats
    // the file as written.
    if (placed.code == PlacementResult::Placed && placed.skipped) {
        sink.setStatus(OptimizeStatusCancelled);
        return false;
    }
    // No path could be found, so there is no system error to explain and the message goes out with
    // code 0.
    if (placed.code == PlacementResult::NoOutputPath || placed.code == PlacementResult::NoBackupPath) {
        result_->reportFormatted(placed.code == PlacementResult::NoOutputPath ? IDS_NO_OPTIMIZED_PATH : IDS_NO_BACKUP_PATH,
                                 0, {});
        sink.setStatus(OptimizeStatusError);
        return false;
    }
    if (placed.code != PlacementResult::Placed) {
        const PathReadWriteError error = finalizer.lastError();
        // Comes before the other failures: the original now lies under another name, and the user
        // needs that path more than the failed step.
        if (!finalizer.originalKeptAs().empty()) {
            result_->setResultText(formatMessage(loadString(IDS_ORIGINAL_KEPT_AS),
                                                 {error.reasonOrDescription(), finalizer.originalKeptAs()}));
            sink.setStatus(OptimizeStatusFailed);
        } else if (placed.code == PlacementResult::NotTrashed) {
            result_->setResultText(formatMessage(loadString(IDS_ORIGINAL_NOT_TRASHED), {error.reasonOrDescription()}));
            sink.setStatus(OptimizeStatusFailed);
        } else {
            reportPathError(error,
                            placed.code == PlacementResult::BackupFailed ? IDS_CANNOT_SAVE_BACKUP_CODE
                                                                         : IDS_CANNOT_SAVE_OPTIMIZED_CODE,
                            sink);
        }
        return false;
    }
    // Passes on who lost access to the placed files, so the entry can carry it to the results.
    sink.setAccessNarrowed(placed.accessNarrowed);
    if (haveTimes) {
        // A file that does not take the times is left as it is.
        if (mode == OutputBackupAndReplace && !files_.getBackupPath().empty())
            os::setFileTimes(files_.getBackupPath(), times.modifiedNs, times.accessedNs);
        // The result takes the original's times only if the setting asks for it, while a backup
        // takes them regardless, as it stands for the original.
        if (settings_.getOriginalDatetime())
            os::setFileTimes(files_.getOutputPath(), times.modifiedNs, times.accessedNs);
    }
    return true;
}

// Runs the whole optimisation for one file inside a container, writing to the given output and
// reporting into record. It reuses this object, so the members describing the current file are
// saved, exchanged and put back.
void DesktopOptimizer::optimizeEntry(const std::u16string& entryPath, const std::u16string& output,
                                     const ExpansionBudget& budget, ReportOptimizationDone& record) {
    const std::u16string input = files_.getInputPath();
    const std::u16string ownOutput = output_;
    IOptimizeResult* ownResult = result_;
    const std::optional<ExpansionBudget> ownBudget = enclosingBudget_;
    DiscardedResult discarded;
    // Set up before the first exchange, so the container's values return on an exception too. With
    // entries inside entries, each call restores what its own caller had.
    const qvutils::ScopeGuard restore([&] {
        files_.setInputPath(input);
        output_ = ownOutput;
        result_ = ownResult;
        enclosingBudget_ = ownBudget;
    });
    enclosingBudget_ = budget;
    files_.setInputPath(entryPath);
    output_ = output;
    // From here the entry's messages are dropped, while its status still reaches the caller
    // through record.
    result_ = &discarded;
    // Being nested keeps the container's notices and recorded input state and leaves out the
    // placement.
    optimize(record, true);
}
