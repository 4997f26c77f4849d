/*
 * Zips a list of files on one worker thread and reports each step to a progress view. prepare
 * opens the writer, start launches zipAll, and finish joins the worker before closing the writer.
 * The members have no lock, so other threads must leave them alone from start until that join.
 */
#include "workflow/results/ZipFiles.h"

#include <system_error>

#include "utils/PathUtils.h"
#include "utils/TextConversion.h"

namespace {

// The mark goes before the first dot, not the last: "a.tar.gz" with 2 becomes "a #2.tar.gz".
// Without a dot it goes at the end.
std::u16string numbered(const std::u16string& name, int n) {
    const std::u16string mark = u" #" + qvutils::decimalText(n);
    std::u16string out = name;
    const auto dot = name.find(u'.');
    out.insert(dot == std::u16string::npos ? out.size() : dot, mark);
    return out;
}

} // namespace

ZipFiles::ZipFiles(const std::vector<std::u16string>& files, IProgressView& progressView, std::u16string zipPath)
    : files_(files), zipPath_(std::move(zipPath)), progressView_(progressView) {}

ZipFiles::~ZipFiles() {
    // Destroying a std::thread that is still joinable would terminate the program.
    if (worker_.joinable())
        worker_.join();
    closeWriter();
}

void ZipFiles::prepare() {
    writer_ = ZipWriter::create(zipPath_, nullptr);
}

void ZipFiles::start() {
    if (nextIndex_ >= files_.size()) {
        progressView_.itemDone();
        return;
    }
    try {
        worker_ = std::thread([this] { zipAll(); });
    } catch (const std::system_error&) {
        // No worker exists now, so the remaining files count as failed and itemDone is sent from
        // here.
        failedFiles_.assign(files_.begin() + static_cast<std::ptrdiff_t>(nextIndex_), files_.end());
        progressView_.itemDone();
    }
}

void ZipFiles::finish() {
    if (worker_.joinable())
        worker_.join();
    closeWriter();
}

int ZipFiles::stepCount() const {
    return static_cast<int>(files_.size());
}

void ZipFiles::closeWriter() {
    // The pointer is null after a close or a cancel, so finish followed by the destructor closes
    // once.
    if (!writer_)
        return;
    if (ZipWriter::close(writer_) != ZipWriter::ResultOk && !cancelled_)
        failedFiles_ = files_; // nothing of the zip reached its place
    writer_ = nullptr;
}

void ZipFiles::zipAll() {
    try {
        while (nextIndex_ < files_.size()) {
            if (progressView_.isCancelled()) {
                cancelled_ = true;
                // Clearing writer_ afterwards keeps closeWriter from completing the dropped zip.
                ZipWriter::discard(writer_);
                writer_ = nullptr;
                failedFiles_.clear();
                break;
            }
            progressView_.step();
            const std::u16string& path = files_[nextIndex_];
            progressView_.setText(path);
            // A null writer does not stop the loop: each file is listed as failed.
            if (!writer_ || ZipWriter::addFile(writer_, uniqueEntryName(qvutils::fileName(path)), path) != ZipWriter::ResultOk)
                failedFiles_.push_back(path);
            ++nextIndex_;
        }
    } catch (const std::exception&) {
        // Out of memory while naming: the rest stays out of the zip and is reported.
        failedFiles_.insert(failedFiles_.end(), files_.begin() + static_cast<std::ptrdiff_t>(nextIndex_), files_.end());
        nextIndex_ = files_.size();
    }
    progressView_.itemDone();
}

std::u16string ZipFiles::uniqueEntryName(const std::u16string& name) {
    // The iterator stays valid through the later emplace, as std::map insertions move no elements.
    auto [it, inserted] = entryNameCounts_.try_emplace(name, 1);
    if (inserted)
        return name;
    duplicatesNumbered_ = true;
    // A numbered name may itself be a file's own name ("a #2.pptx"): it is counted too, so
    // every name handed out is distinct.
    std::u16string candidate;
    do
        candidate = numbered(name, ++it->second);
    while (entryNameCounts_.contains(candidate));
    entryNameCounts_.emplace(candidate, 1);
    return candidate;
}
