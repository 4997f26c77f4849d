/*
 * Fills a desktop entry template from string tables. The constructor reads the tables and puts
 * English first; text() then walks the template line by line, copies ordinary lines and turns each
 * placeholder line into the English value followed by the translations. The English table decides
 * which names are valid.
 */
#include "i18n/generator/DesktopEntryWriter.h"

#include <algorithm>

#include "i18n/AccessKey.h"
#include "i18n/LanguageChoice.h"
#include "platform/os/Text.h"

namespace {

// The escapes of desktop entry values; a blank at the start would be dropped by readers.
std::string entryValue(std::u16string_view text) {
    std::string out;
    // The access key goes before escaping, so a blank left at the front is still seen as the first
    // character. A text that cannot be converted gives an empty value.
    const std::string utf8 = os::utf16ToUtf8(i18n::withoutAccessKey(text)).value_or("");
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\\')
            out += "\\\\";
        else if (c == ' ' && i == 0)
            out += "\\s";
        else
            out += c;
    }
    return out;
}

} // namespace

DesktopEntryWriter::DesktopEntryWriter(const std::vector<std::filesystem::path>& files) {
    for (const auto& path : files)
        tables_.push_back(i18n::readTableFile(path));
    const auto english = std::find_if(tables_.begin(), tables_.end(), [](const auto& t) { return t.code == "en"; });
    if (english == tables_.end())
        throw i18n::TableFileError("no English table (lang/en.txt) among the files");
    // Moves English to the front, where text() expects it: de, en, fr becomes en, de, fr. The sort
    // then starts at the second table and leaves it there.
    std::rotate(tables_.begin(), english, english + 1);
    // The translations in the order of their codes, whatever order the files came in.
    std::sort(tables_.begin() + 1, tables_.end(), [](const auto& a, const auto& b) { return a.code < b.code; });
}

std::string DesktopEntryWriter::text(const std::string& templateText, const std::string& templateLabel) const {
    std::string out;
    int number = 0;
    std::size_t start = 0;
    while (start < templateText.size()) {
        ++number;
        // A last line without a line end is still taken, and gets one in the output.
        std::size_t end = templateText.find('\n', start);
        if (end == std::string::npos)
            end = templateText.size();
        const std::string line = templateText.substr(start, end - start);
        start = end + 1;
        const std::size_t equals = line.find("=@IDS_");
        if (line.empty() || line.front() == '#' || equals == std::string::npos || line.back() != '@') {
            out += line + "\n";
            continue;
        }
        const std::string key = line.substr(0, equals);
        // For "Name=@IDS_APP@" equals is 4 and the size 14, so the name starts at 6 and has 14 - 4
        // - 3 = 7 characters: IDS_APP, without either @.
        const std::string name = line.substr(equals + 2, line.size() - equals - 3);
        const i18n::TableFileEntry* english = tables_.front().find(name);
        if (!english)
            throw i18n::TableFileError(templateLabel + ":" + std::to_string(number) + ": " + name +
                                       " is not in the English table");
        out += key + "=" + entryValue(english->text) + "\n";
        // A missing or empty translation writes no localised key, so readers fall back to the
        // plain English one.
        for (std::size_t t = 1; t < tables_.size(); ++t)
            if (const i18n::TableFileEntry* entry = tables_[t].find(name); entry && !entry->text.empty())
                out += key + "[" + i18n::posixLocaleName(tables_[t].code) + "]=" + entryValue(entry->text) + "\n";
    }
    return out;
}
