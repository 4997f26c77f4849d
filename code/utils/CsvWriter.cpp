/*
 * Turns rows of wide text into CSV bytes. Each field is cut and quoted while still UTF-16, then
 * converted to UTF-8 and joined to its row, which reaches the stream in a single write. The
 * constructor sends the byte-order mark and the header through before a caller can add rows.
 */
#include "utils/CsvWriter.h"

#include "utils/TextConversion.h"

namespace qvutils {

namespace {

template <class Char> std::basic_string<Char> quoted(std::basic_string_view<Char> text) {
    constexpr Char special[] = {',', '\r', '\n', '"', 0};
    // Cut before the quotes are added: toUTF8 stops at a NUL too, so one left inside a quoted
    // field would take the closing quote with it.
    text = text.substr(0, text.find(Char(0)));
    if (text.find_first_of(special) == std::basic_string_view<Char>::npos)
        return std::basic_string<Char>(text);
    std::basic_string<Char> field(1, Char('"'));
    for (Char c : text) {
        if (c == Char('"'))
            field += c;
        field += c;
    }
    return field + Char('"');
}

} // namespace

std::u16string csvField(std::u16string_view text) {
    return quoted(text);
}

std::string csvField(std::string_view text) {
    return quoted(text);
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
        line += toUTF8(os::withReplacementCharacters(csvField(fields[i]))); // a name's stray bytes as U+FFFD
    }
    line += "\r\n";
    out_.write(line.data(), static_cast<std::streamsize>(line.size()));
}

} // namespace qvutils
