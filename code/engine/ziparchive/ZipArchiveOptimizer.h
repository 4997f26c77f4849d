// Optimises a zip file entry by entry. The constructor copies the archive to a temporary file and
// keeps as candidates, each extracted to a file of its own, the entries whose type the system
// optimises and that the skip decision lets through. Entries that cannot be worth it are passed
// over without a file: those no larger than the minimum saving (their result could never be
// kept) and those whose first bytes are of no recognised type. The caller optimises each candidate file as if the user had
// given it (a zip inside the zip becomes a ZipArchiveOptimizer one level deeper), hands improved
// files back with setOptimizedFile and calls writeArchive. Entries that were not improved stay
// exactly as they were stored. The source file is never written.
//
// Hostile archives: before anything is extracted the constructor refuses an archive whose entries
// would expand to more than its expansion budget has left (one budget for a zip the user gave and
// every archive nested in it; the caller derives a nested archive's budget with
// ExpansionBudget::nested, which also stops a zip that contains itself), an archive with two
// entries of exactly one name, and one whose local headers disagree with its directory.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/settings/IProgress.h"
#include "engine/streams/TempFile.h"
#include "engine/zip/ExpansionBudget.h"
#include "engine/zip/LibZip.h"

class IOfficeTagSettings;
class IOptimizeSubSettings;
class IPDFTagSettings;
class IShouldOptimizeFile;

class ZipArchiveOptimizer {
public:
    // Does the whole scan. budget: the allowance of the file the user gave, for an archive nested
    // in it; a zip the user gave takes one of its own size. Throws ZipExpansionTooLargeException,
    // ZipFileNotFoundException (an archive the zip layer refuses) and ZipException (duplicate
    // names, disagreeing headers), each with the reason and the archive's name as detail; stream
    // exceptions (source unreadable, copy unwritable) and the exceptions of detection and of the
    // skip decision. The progress sink is only used here.
    ZipArchiveOptimizer(const std::u16string& sourcePath, const std::u16string& outputPath,
                        const IOptimizeSubSettings& selection, qvng::IProgress& progress,
                        IShouldOptimizeFile& skipDecision, const IPDFTagSettings* pdfTagSettings,
                        const IOfficeTagSettings* officeTagSettings,
                        std::optional<ExpansionBudget> budget = std::nullopt);
    ~ZipArchiveOptimizer();
    ZipArchiveOptimizer(const ZipArchiveOptimizer&) = delete;
    ZipArchiveOptimizer& operator=(const ZipArchiveOptimizer&) = delete;

    bool wasCancelled() const { return cancelled_; }
    // What is left of the allowance; nested containers of the candidates take theirs from it.
    const ExpansionBudget& expansionBudget() const { return budget_; }
    int getCandidateCount() const { return static_cast<int>(candidates_.size()); }
    // index: 0 to getCandidateCount() - 1.
    TempFilePtr getCandidateFile(int index) const;
    // The candidate's entry name, as the archive stores it (for messages and nested budgets).
    const std::u16string& getCandidateName(int index) const;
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
    TempFilePtr extractIfPromising(const std::u16string& name);
    void inspectCopy();

    std::u16string sourcePath_;
    std::u16string outputPath_;
    const IOptimizeSubSettings& selection_;
    std::shared_ptr<LibZip> zip_;
    std::vector<std::u16string> entryNames_;
    std::vector<Candidate> candidates_;
    IShouldOptimizeFile& skipDecision_;
    TempFilePtr archiveCopy_;
    const IPDFTagSettings* pdfTagSettings_;
    const IOfficeTagSettings* officeTagSettings_;
    ExpansionBudget budget_;
    bool cancelled_ = false;
};

// Whether an entry name marks a zip archive: the text from its last "." on, in lower case,
// contains "zip" (backup.zip, A.ZIP, data.zipx).
bool entryNameMarksZip(const std::u16string& name);
