#include "engine/ziparchive/ZipArchiveOptimizer.h"

#include <array>

#include "engine/detect/DetectFileType.h"
#include "engine/skip/IShouldOptimizeFile.h"
#include "engine/streams/FileStreams.h"
#include "platform/os/Files.h"
#include "platform/zipkit/Archive.h"
#include "settings/object/IOptimizeSubSettings.h"

namespace {

std::uint64_t fileSize(const std::u16string& path) {
    os::FileInfo info;
    return os::fileInfo(path, info) == os::ERROR_SUCCESS_ ? static_cast<std::uint64_t>(info.size) : 0;
}

} // namespace

bool entryNameMarksZip(const std::u16string& name) {
    const auto dot = name.rfind(u'.');
    if (dot == std::u16string::npos)
        return false;
    std::u16string extension = name.substr(dot);
    for (char16_t& c : extension)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return extension.find(u"zip") != std::u16string::npos;
}

ZipArchiveOptimizer::ZipArchiveOptimizer(const std::u16string& sourcePath, const std::u16string& outputPath,
                                         const IOptimizeSubSettings& selection, qvng::IProgress& progress,
                                         IShouldOptimizeFile& skipDecision, const IPDFTagSettings* pdfTagSettings,
                                         const IOfficeTagSettings* officeTagSettings,
                                         std::optional<ExpansionBudget> budget)
    : sourcePath_(sourcePath), outputPath_(outputPath), selection_(selection), skipDecision_(skipDecision),
      pdfTagSettings_(pdfTagSettings), officeTagSettings_(officeTagSettings),
      budget_(budget ? *budget : ExpansionBudget(fileSize(sourcePath))) {
    archiveCopy_ = std::make_shared<TempFile>();
    copyWholeFile(sourcePath_, archiveCopy_->getPath());
    inspectCopy();
    zip_ = std::make_shared<LibZip>(archiveCopy_->getPath());
    zip_->open();
    zip_->listEntries(entryNames_);
    scan(progress);
}

ZipArchiveOptimizer::~ZipArchiveOptimizer() = default;

// The archive is judged on what its directory states, before a byte is extracted: the zip layer
// stops an entry that yields more than its stated size, so the stated total bounds the work.
// Refusals name the source (or its place in the outer file), not the copy.
void ZipArchiveOptimizer::inspectCopy() {
    const std::u16string name = budget_.containerName(sourcePath_);
    zipkit::Archive archive;
    if (!archive.open(archiveCopy_->getPath()))
        throw ZipFileNotFoundException(reasonAndName(archive.lastError(), name));
    // Entries are found by their exact stored name: a second one of a name would be left behind.
    if (const std::u16string twice = archive.firstDuplicateName(false); !twice.empty())
        throw ZipException(reasonAndName(u"Two entries have the name " + twice, name));
    // Unchanged entries are copied with a local header made from the directory record.
    if (!archive.verifyLocalHeaders())
        throw ZipException(reasonAndName(archive.lastError(), name));
    budget_.charge(archive.totalUncompressedSize(), sourcePath_);
}

void ZipArchiveOptimizer::scan(qvng::IProgress& progress) {
    for (const std::u16string& name : entryNames_) {
        if (progress.advance(0, false)) {
            cancelled_ = true;
            return;
        }
        const TempFilePtr file = extractIfPromising(name);
        if (!file)
            continue;
        const DetectFileType detection(file->getPath());
        const int type = detection.getFileType();
        if (type == DetectFileType::Unknown)
            continue;
        const int answer = skipDecision_.shouldOptimize(static_cast<DetectFileType::Type>(type), file->getPath(),
                                                        file->getSize(), selection_, pdfTagSettings_, officeTagSettings_);
        if (answer == IShouldOptimizeFile::Optimize)
            candidates_.push_back({name, file, nullptr});
    }
}

// The entry in a file of its own, or null when it is not worth a look: too small to save the
// minimum, of no recognised type by its first bytes (a zip is known by its name, as detection
// knows it), or damaged or unsupported (it then stays in the archive as it is).
TempFilePtr ZipArchiveOptimizer::extractIfPromising(const std::u16string& name) {
    std::uint64_t size = 0;
    if (!zip_->entrySize(name, size) || size <= kMinimumSaving)
        return nullptr;
    const bool marksZip = entryNameMarksZip(name);
    try {
        std::array<unsigned char, kDetectionHeadBytes> head;
        if (!marksZip && !mayBeRecognisedType(head.data(), zip_->readEntryStart(name, head.data(), head.size())))
            return nullptr;
    } catch (...) {
        return nullptr;
    }
    auto file = std::make_shared<TempFile>(true, marksZip);
    try {
        zip_->extractEntry(name, *file);
    } catch (...) {
        return nullptr;
    }
    return file;
}

TempFilePtr ZipArchiveOptimizer::getCandidateFile(int index) const { return candidates_.at(static_cast<std::size_t>(index)).extracted; }

const std::u16string& ZipArchiveOptimizer::getCandidateName(int index) const {
    return candidates_.at(static_cast<std::size_t>(index)).name;
}

void ZipArchiveOptimizer::setOptimizedFile(int index, TempFilePtr file) {
    candidates_.at(static_cast<std::size_t>(index)).optimized = std::move(file);
}

void ZipArchiveOptimizer::writeArchive() {
    // A fresh handle: the reading one still holds the archive as it was opened.
    zip_.reset();
    zip_ = std::make_shared<LibZip>(archiveCopy_->getPath());
    zip_->open();
    for (const Candidate& c : candidates_)
        if (c.optimized)
            zip_->replaceEntry(c.optimized->getPath(), c.name);
    zip_->commit(selection_.getOriginalDatetime());
    copyWholeFile(archiveCopy_->getPath(), outputPath_);
}
