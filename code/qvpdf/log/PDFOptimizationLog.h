// The optimisation log of one PDF: one record per image element the finder met, in walk order,
// written after the save as CSV rows appended to "<Documents>/Alderwyn/<logName>_PDF_log.csv"
// (UTF-16LE with a byte-order mark, CR LF line ends, a header when the file is new). The PDFs of
// one progress run share one file. Fields taken from the PDF are quoted where they need it, so a
// row never breaks. One object per optimisation, on its caller's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qvpdf/log/PDFImageLogRecord.h"

class PDFOptimizationLog {
public:
    PDFOptimizationLog(std::u16string fileName, std::u16string logName);
    virtual ~PDFOptimizationLog() = default;

    // The finder adds a record per image element; the re-encoder then takes them in the same
    // order from the first (none once past the last).
    void addRecord(PDFImageLogRecord record) { records_.push_back(std::move(record)); }
    void rewind() { cursor_ = 0; }
    PDFImageLogRecord* nextRecord() { return cursor_ < records_.size() ? &records_[cursor_++] : nullptr; }
    const std::vector<PDFImageLogRecord>& records() const { return records_; }

    void setFileSizes(std::int64_t before, std::int64_t after) {
        fileSizeBefore_ = before;
        fileSizeAfter_ = after;
    }
    const std::u16string& logName() const { return logName_; }

    // The rows of the records that give one (neither omitted nor repeated), each ending in "\n".
    std::u16string formatRows() const;
    // 0, the errno of a file that cannot be opened, or 5 when the write fails. A log folder that
    // cannot be found or made skips the log (its error is returned).
    int appendToFile(std::u16string rows) const;

private:
    std::int64_t fileSizeBefore_ = 0;
    std::int64_t fileSizeAfter_ = 0;
    std::size_t cursor_ = 0;
    std::vector<PDFImageLogRecord> records_;
    std::u16string fileName_;
    std::u16string logName_;
};

// The log folder with a trailing "/": the Documents folder's "Alderwyn"; empty without one.
std::u16string pdfLogFolder();
