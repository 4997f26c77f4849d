// Optimises a zip file entry by entry. The constructor copies the archive to a temporary file,
// extracts every entry, and keeps as candidates the entries whose type the system optimises and
// that the skip decision lets through. The caller optimises each candidate file as if the user had
// given it (a zip inside the zip becomes a ZipArchiveOptimizer one level deeper), hands improved
// files back with setOptimizedFile and calls writeArchive. Entries that were not improved stay
// exactly as they were stored. The source file is never written.
//
// Hostile archives: nesting deeper than kMaxNestingLevel, and an archive whose entries would
// expand to more than the larger of kExpansionFloor and kMaxExpansionRatio times its own size,
// fail the constructor before anything is extracted; together they stop a zip that contains
// itself and decompression bombs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/settings/IProgress.h"
#include "engine/streams/TempFile.h"
#include "engine/zip/ZipCompression.h"

class IOfficeTagSettings;
class IOptimizeSubSettings;
class IPDFTagSettings;
class IShouldOptimizeFile;

TRM_DECLARE_EXCEPTION(ZipNestingTooDeepException, ZipException, u"Zip archives nested too deeply");
TRM_DECLARE_EXCEPTION(ZipExpansionTooLargeException, ZipException, u"Zip archive expands beyond the size limit");

class ZipArchiveOptimizer {
public:
    static constexpr int kMaxNestingLevel = 3;
    static constexpr std::uint64_t kExpansionFloor = std::uint64_t{1} << 30;
    static constexpr std::uint64_t kMaxExpansionRatio = 100;

    // Does the whole scan. nestingLevel: 0 for a zip the user gave, one more for each archive it
    // sits in. Throws ZipNestingTooDeepException, ZipExpansionTooLargeException,
    // ZipFileNotFoundException (an archive libzip refuses; detail: the copy's path), stream
    // exceptions (source unreadable, copy unwritable) and the exceptions of detection and of the
    // skip decision. The progress sink is only used here.
    ZipArchiveOptimizer(const std::u16string& sourcePath, const std::u16string& outputPath,
                        const IOptimizeSubSettings& selection, qvng::IProgress& progress,
                        IShouldOptimizeFile& skipDecision, const IPDFTagSettings* pdfTagSettings,
                        const IOfficeTagSettings* officeTagSettings, int nestingLevel = 0);
    ~ZipArchiveOptimizer();
    ZipArchiveOptimizer(const ZipArchiveOptimizer&) = delete;
    ZipArchiveOptimizer& operator=(const ZipArchiveOptimizer&) = delete;

    bool wasCancelled() const { return cancelled_; }
    int getCandidateCount() const { return static_cast<int>(candidates_.size()); }
    // index: 0 to getCandidateCount() - 1.
    TempFilePtr getCandidateFile(int index) const;
    void setOptimizedFile(int index, TempFilePtr file);
    // Writes the archive with the improved entries to the output path. At most once.
    void writeArchive();

private:
    struct Candidate {
        std::u16string name;
        TempFilePtr extracted;
        TempFilePtr optimized;
    };

    void scan(qvng::IProgress& progress);
    void checkExpansion() const;

    std::u16string sourcePath_;
    std::u16string outputPath_;
    const IOptimizeSubSettings& selection_;
    std::shared_ptr<ZipCompression> zip_;
    std::vector<std::u16string> entryNames_;
    std::vector<Candidate> candidates_;
    IShouldOptimizeFile& skipDecision_;
    TempFilePtr archiveCopy_;
    const IPDFTagSettings* pdfTagSettings_;
    const IOfficeTagSettings* officeTagSettings_;
    bool cancelled_ = false;
};

// Whether an entry name marks a zip archive: the text from its last "." on, in lower case,
// contains "zip" (backup.zip, A.ZIP, data.zipx).
bool entryNameMarksZip(const std::u16string& name);
