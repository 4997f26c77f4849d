#include "utils/CsvWriter.h"

#include "utils/TextConversion.h"

namespace qvutils {

CsvWriter::CsvWriter(std::ostream& out, const std::vector<std::u16string>& header) : out_(out) {
    out_.write("\xEF\xBB\xBF", 3);
    writeRow(header);
}

void CsvWriter::writeRow(const std::vector<std::u16string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        // Converted before quoting: a field cut at a NUL character still gets its closing quote.
        const std::string text = toUTF8(fields[i]);
        const bool quote = text.find_first_of(",\r\n\"") != std::string::npos;
        if (quote)
            line += '"';
        for (char c : text) {
            if (c == '"')
                line += '"';
            line += c;
        }
        if (quote)
            line += '"';
    }
    line += "\r\n";
    out_.write(line.data(), static_cast<std::streamsize>(line.size()));
}

} // namespace qvutils
