#include "utils/CsvWriter.h"

#include "utils/TextConversion.h"

namespace qvutils {

std::u16string csvField(std::u16string_view text) {
    text = text.substr(0, text.find(u'\0'));
    if (text.find_first_of(u",\r\n\"") == std::u16string_view::npos)
        return std::u16string(text);
    std::u16string quoted = u"\"";
    for (char16_t c : text) {
        if (c == u'"')
            quoted += u'"';
        quoted += c;
    }
    return quoted + u'"';
}

CsvWriter::CsvWriter(std::ostream& out, const std::vector<std::u16string>& header) : out_(out) {
    out_.write("\xEF\xBB\xBF", 3);
    writeRow(header);
}

void CsvWriter::writeRow(const std::vector<std::u16string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        line += toUTF8(csvField(fields[i]));
    }
    line += "\r\n";
    out_.write(line.data(), static_cast<std::streamsize>(line.size()));
}

} // namespace qvutils
