/*
 * Reads and writes the text format of the string tables. Parsing splits the content into lines,
 * keeps each one as it stands, and turns those that are neither blank nor comments into entries
 * with their escapes resolved. The first malformed line throws with its label and number.
 * escapeTableText() is the way back: what it writes for a text, parsing reads as the same text.
 */
#include "i18n/tablefile/TableFile.h"

#include <fstream>
#include <iterator>

#include "platform/os/Files.h"
#include "platform/os/Text.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Drops blanks and tabs only; the result is a view into the caller's characters.
std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// ASCII letters, digits and underscores, not starting with a digit, as the names must also serve
// as C++ identifiers.
bool isName(std::string_view name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
        return false;
    for (const char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// Carries the "label:line: " prefix, so that helpers can report an error without knowing the
// position.
class LineError {
public:
    LineError(const std::string& label, int line) : prefix_(label + ":" + std::to_string(line) + ": ") {}
    [[noreturn]] void raise(const std::string& what) const { throw i18n::TableFileError(prefix_ + what); }

private:
    std::string prefix_;
};

std::u16string unescaped(std::u16string_view text, const LineError& error) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // Also refuses a raw tab inside the text; tabs around it were trimmed before.
        if (c < 0x20 || c == 0x7F)
            error.raise("a control character in the text (write \\t, \\n or \\uXXXX)");
        if (c != u'\\') {
            out += c;
            continue;
        }
        // Steps on to the character after the backslash, which must exist before the switch reads
        // it.
        if (++i == text.size())
            error.raise("a backslash ends the text (write \\\\ for a backslash)");
        switch (text[i]) {
        case u'n': out += u'\n'; break;
        case u'r': out += u'\r'; break;
        case u't': out += u'\t'; break;
        case u'\\': out += u'\\'; break;
        case u'u': {
            // i stands on the u here, so four more characters must follow it.
            if (text.size() - i - 1 < 4)
                error.raise("\\u needs four hex digits");
            int value = 0;
            for (std::size_t k = 1; k <= 4; ++k) {
                const int digit = os::hexDigitValue(text[i + k]);
                if (digit < 0)
                    error.raise("\\u needs four hex digits");
                value = value * 16 + digit;
            }
            if (value == 0)
                error.raise("\\u0000 cannot stand in a text");
            out += static_cast<char16_t>(value);
            // Skips the digits; the loop's own step then passes the last one.
            i += 4;
            break;
        }
        default:
            error.raise(std::string("unknown escape \\") + static_cast<char>(text[i] < 0x80 ? text[i] : '?') +
                        " (the escapes are \\n, \\r, \\t, \\\\ and \\uXXXX)");
        }
    }
    // Surrogates written as \u escapes must pair up like any other UTF-16.
    if (!os::utf16ToUtf8(out))
        error.raise("an unpaired surrogate in the text");
    return out;
}

} // namespace

namespace i18n {

// The pointer leads into entries and is valid only until that vector changes.
const TableFileEntry* TableFile::find(std::string_view name) const {
    for (const TableFileEntry& entry : entries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

TableFile parseTableFile(std::string_view content, const std::string& label, std::string code) {
    TableFile file;
    file.code = std::move(code);
    if (content.starts_with(kByteOrderMark))
        content.remove_prefix(kByteOrderMark.size());
    int number = 0;
    while (!content.empty()) {
        ++number;
        const std::size_t end = content.find('\n');
        // Without a further line end, end is npos and the rest of the content is the line.
        std::string_view line = content.substr(0, end);
        content = end == std::string_view::npos ? std::string_view() : content.substr(end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        const LineError error(label, number);
        // Checked for the whole line, so comments must be valid UTF-8 too.
        const std::optional<std::u16string> wide = os::utf8ToUtf16(line);
        if (!wide)
            error.raise("not valid UTF-8");
        // Kept before blank lines and comments are skipped, so that line n is always lines[n - 1];
        // the sync relies on this.
        file.lines.emplace_back(line);
        const std::string_view body = trimmed(line);
        if (body.empty() || body.front() == '#')
            continue;
        // The first sign divides the line, so "A = b = c" gives the name A and the text "b = c".
        const std::size_t equals = body.find('=');
        if (equals == std::string_view::npos)
            error.raise("expected NAME = text");
        const std::string_view name = trimmed(body.substr(0, equals));
        if (!isName(name))
            error.raise("\"" + std::string(name) + "\" is not an id name");
        if (const TableFileEntry* earlier = file.find(name))
            error.raise(std::string(name) + " stands here and on line " + std::to_string(earlier->line));
        // The line was cut only at ASCII characters, which cannot split a UTF-8 sequence, so this
        // part of a checked line converts without fail.
        const std::u16string text = unescaped(*os::utf8ToUtf16(trimmed(body.substr(equals + 1))), error);
        file.entries.push_back({std::string(name), text, number});
    }
    return file;
}

std::string readFileContent(const std::filesystem::path& path) {
    // Binary mode keeps the bytes as they are, which the sync needs to compare contents.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw TableFileError(path.string() + ": cannot be read");
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw TableFileError(path.string() + ": cannot be read");
    return content;
}

TableFile readTableFile(const std::filesystem::path& path) {
    // The code is the file name without its extension: lang/pt-br.txt gives "pt-br".
    return parseTableFile(readFileContent(path), path.string(), path.stem().string());
}

void writeFileContent(const std::filesystem::path& path, std::string_view content) {
    // A path that is not valid UTF-8 is reported like a failed write.
    const auto wide = os::utf8ToUtf16(path.string());
    if (!wide || os::writeFileAtomically(*wide, content) != os::ERROR_SUCCESS_)
        throw TableFileError(path.string() + ": cannot be written");
}

std::string escapeTableText(std::u16string_view text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool edge = i == 0 || i + 1 == text.size();
        if (c == u'\\')
            out += u"\\\\";
        else if (c == u'\n')
            out += u"\\n";
        else if (c == u'\r')
            out += u"\\r";
        else if (c == u'\t')
            out += u"\\t";
        else if (c < 0x20 || c == 0x7F || (edge && c == u' ')) {
            static constexpr char16_t kHex[] = u"0123456789ABCDEF";
            out += u"\\u00";
            out += kHex[(c >> 4) & 0xF];
            out += kHex[c & 0xF];
        } else {
            out += c;
        }
    }
    return os::utf16ToUtf8(out).value_or("");
}

} // namespace i18n
