// Comma-separated UTF-8 text for spreadsheet programs: a byte-order mark, then one line per row
// ending in CR LF. A field with a comma, CR, LF or double quote is quoted, its quotes doubled.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace qvutils {

// One CSV field: the text up to its first NUL, in double quotes with inner quotes doubled when it
// holds a comma, CR, LF or double quote.
std::u16string csvField(std::u16string_view text);
// The same for narrow text (UTF-8, or bytes taken from a file as they are).
std::string csvField(std::string_view text);

class CsvWriter {
public:
    // The stream is the caller's: opened in binary mode, empty, and closed by the caller after
    // the last row. Writes the byte-order mark and the header row.
    CsvWriter(std::ostream& out, const std::vector<std::u16string>& header);
    virtual ~CsvWriter() = default;

    void writeRow(const std::vector<std::u16string>& fields);

private:
    std::ostream& out_;
};

} // namespace qvutils
