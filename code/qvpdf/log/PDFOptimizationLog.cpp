/*
 * Formats the image records of a PDF as CSV rows and appends them to a log file. formatRows() uses
 * plain line feeds and prints the file sizes as they stand, so setFileSizes() has to come before
 * it. appendToFile() then adds what depends on the file: byte-order mark, header and carriage
 * returns.
 */
#include "qvpdf/log/PDFOptimizationLog.h"

#include <cerrno>

#include "platform/os/Files.h"
#include "platform/os/Text.h"
#include "utils/CsvWriter.h"
#include "utils/PathUtils.h"
#include "utils/TextConversion.h"

namespace {

// The 22 titles stand in the same order as the fields array in formatRows(); a column added to one
// has to be added to the other.
constexpr std::u16string_view kHeader =
    u"Filename,File Size Before,File Size After,Image Size Before,Image Size After,External,Mask,Decode "
    u"Array,"
    u"Colourspace,Components,Filter,Multiple filters,ASCII Filter,Bits per "
    u"comp,Alternate,SMaskMatte,DecodeParams,"
    u"ResizeNegative,Filter Exists,GetImage Exception,ResizeRawImage problem,General PDF API Excpetion";
constexpr int kWriteFailed = 5;

// A narrow text of the PDF library, read in the ANSI code page and cut to the field's length.
std::u16string ansi(const std::string& text, std::size_t maxLength) {
    const std::string cut = text.substr(0, maxLength);
    if (std::optional<std::u16string> wide = qvutils::fromCodePage(cut, qvutils::kAnsiCodePage))
        return *wide;
    std::u16string wide; // the five bytes 1252 leaves undefined
    // This applies to the whole text: one undefined byte turns its other non-ASCII characters into
    // U+FFFD as well.
    for (unsigned char c : cut)
        wide += c < 0x80 ? char16_t(c) : u'\uFFFD';
    return wide;
}

std::u16string asciiFilterText(int value) {
    return value == 1 ? u"Y" : value == 2 ? u"ASCII DISABLED" : u"N";
}

} // namespace

PDFOptimizationLog::PDFOptimizationLog(std::u16string fileName, std::u16string logName)
    : fileName_(std::move(fileName)), logName_(std::move(logName)) {}

std::u16string PDFOptimizationLog::formatRows() const {
    std::u16string name = os::withReplacementCharacters(fileName_);
    // A comma in the name becomes an underscore, so "a,b.pdf" is listed as "a_b.pdf".
    for (char16_t& c : name)
        if (c == u',')
            c = u'_';
    std::u16string rows;
    for (const PDFImageLogRecord& r : records_) {
        // Skipped records stay in records_, because nextRecord() has to hand them out in the
        // finder's order.
        if (r.omit || r.repeated)
            continue;
        const std::u16string fields[] = {name,
                                         qvutils::decimalText(fileSizeBefore_),
                                         qvutils::decimalText(fileSizeAfter_),
                                         qvutils::decimalText(r.imageSizeBefore),
                                         qvutils::decimalText(r.imageSizeAfter),
                                         r.external,
                                         r.mask,
                                         r.decodeArray,
                                         ansi(r.colourspace, 259),
                                         r.components,
                                         ansi(r.filter, 259),
                                         r.multipleFilters ? u"Y" : u"",
                                         asciiFilterText(r.asciiFilter),
                                         r.bitsPerComp,
                                         r.alternate,
                                         r.smaskMatte,
                                         ansi(r.decodeParams, 1023),
                                         r.resizeNegative,
                                         r.filterExists,
                                         r.getImageException,
                                         r.resizeRawImageProblem,
                                         r.generalException};
        for (std::size_t i = 0; i < std::size(fields); ++i) {
            if (i > 0)
                rows += u',';
            // The separator is added outside csvField(), so a comma within a field ends up inside
            // quotes and cannot be taken for one.
            rows += qvutils::csvField(fields[i]);
        }
        rows += u'\n';
    }
    return rows;
}

int PDFOptimizationLog::appendToFile(std::u16string rows) const {
    const std::u16string folder = pdfLogFolder();
    if (folder.empty())
        return ENOENT;
    // The folder is looked for again after a failed creation, so one that appeared in between
    // still counts.
    if (!os::isDirectory(folder) && os::createDirectory(folder) != os::ERROR_SUCCESS_ &&
        !os::isDirectory(folder))
        return errno != 0 ? errno : ENOENT; // no log rather than a failure after the save
    const std::u16string path = folder + logName_ + u"_PDF_log.csv";
    os::FileInfo info;
    // Has to be asked before the opening, since mode "ab" creates the file and would hide that it
    // was new.
    const bool existed = os::fileInfo(path, info) == os::ERROR_SUCCESS_;
    std::FILE* file = os::openFile(path, "ab");
    if (!file)
        return errno != 0 ? errno : ENOENT;
    std::u16string text = existed ? std::move(rows) : std::u16string(kHeader) + u'\n' + rows;
    // A new file gets mark and header, an existing empty one the mark but no header, and one with
    // content just the rows. info is read only when the file existed.
    std::u16string lines =
        existed && info.size > 0 ? u"" : u"\uFEFF"; // a byte-order mark opens an empty file
    // This also reaches a line feed inside a quoted field, which becomes CR LF like a row's end.
    for (char16_t c : text) {
        if (c == u'\n')
            lines += u'\r';
        lines += c;
    }
    const std::string bytes = qvutils::toUTF16LE(lines);
    const bool written = os::writeBytes(file, bytes.data(), bytes.size()) == bytes.size();
    // Closed in a statement of its own, so that a short write does not skip it; buffered bytes can
    // still fail to reach the disk at this point.
    const bool closed = std::fclose(file) == 0;
    return written && closed ? 0 : kWriteFailed;
}

std::u16string pdfLogFolder() {
    const std::u16string documents = os::documentsFolder();
    // An empty folder is passed on as it is, because the added "/" would make it non-empty and
    // appendToFile() would no longer stop.
    return documents.empty() ? std::u16string() : qvutils::join(documents, u"Alderwyn") + u"/";
}
