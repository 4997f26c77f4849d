// The string-table files translators edit: lang/<code>.txt beside a module's string ids, UTF-8,
// one text per line:
//
//     # a comment
//     IDS_OPEN_TOOLTIP = Open the optimized file
//     IDS_FOLDER_MISSING_REMOVE = The folder you selected does not exist:\r\n%1\r\nWould you ...
//
// The name is the id's name in the module's C++ header; the text runs to the end of the line, blanks
// around it dropped. Escapes: \n, \r, \t, \\ and \uXXXX (four hex digits; a blank that matters at
// either end is \u0020). A language file holds every name of the English file in the same order; an
// empty text is one not translated yet, shown in English.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace i18n {

struct TableFileEntry {
    std::string name;
    std::u16string text;
    int line = 0;
};

struct TableFile {
    std::string code; // from the file's name: lang/de.txt is "de"
    std::vector<TableFileEntry> entries; // in the file's order
    std::vector<std::string> lines;      // the file's lines as they stand (UTF-8, without line ends)

    const TableFileEntry* find(std::string_view name) const;
};

// A malformed file: "path:line: what is wrong".
class TableFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file's whole content; throws TableFileError "path: cannot be read".
std::string readFileContent(const std::filesystem::path& path);
TableFile readTableFile(const std::filesystem::path& path);
// Replaces a file's whole content atomically; throws TableFileError "path: cannot be written".
void writeFileContent(const std::filesystem::path& path, std::string_view content);
// The content of a file; the label names it in errors.
TableFile parseTableFile(std::string_view content, const std::string& label, std::string code);

// The text written back as it stands in a file (the escapes of the format, UTF-8).
std::string escapeTableText(std::u16string_view text);

} // namespace i18n
