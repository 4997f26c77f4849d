/*
 * Rebuilds translation files on the pattern of the English file. syncedTableText() walks the
 * English lines, copies comments and blank lines, and writes each entry again with the translation
 * looked up by name; syncTableFolder() applies this to the existing files and then creates those
 * for new codes.
 */
#include "i18n/generator/TableSync.h"

#include <map>

#include "i18n/tablefile/TableFolders.h"

std::string syncedTableText(const i18n::TableFile& english, const i18n::TableFile* translation,
                            const std::string& code) {
    // Keyed by line number, which counts from 1, while the index into lines counts from 0; hence
    // the + 1 in the lookup.
    std::map<int, const i18n::TableFileEntry*> entryAtLine;
    for (const auto& entry : english.entries)
        entryAtLine[entry.line] = &entry;
    std::string text;
    for (std::size_t i = 0; i < english.lines.size(); ++i) {
        const auto found = entryAtLine.find(static_cast<int>(i) + 1);
        if (found == entryAtLine.end()) {
            text += english.lines[i] + "\n";
            continue;
        }
        const std::string& name = found->second->name;
        std::u16string translated;
        // The language code comes from the caller, so even a new file has this text filled in.
        if (name == "IDS_LANGUAGE_CODE")
            translated.assign(code.begin(), code.end());
        else if (const i18n::TableFileEntry* entry = translation ? translation->find(name) : nullptr)
            translated = entry->text;
        // An untranslated name is written as "NAME =", with no blank after the sign.
        text += name + " =" + (translated.empty() ? "" : " " + i18n::escapeTableText(translated)) + "\n";
    }
    return text;
}

std::vector<std::filesystem::path> syncTableFolder(const std::filesystem::path& folder,
                                                   const std::vector<std::string>& newCodes) {
    const i18n::TableFile english = i18n::readTableFile(folder / "en.txt");
    std::vector<std::filesystem::path> written;
    const auto write = [&](const std::filesystem::path& path, const std::string& text) {
        i18n::writeFileContent(path, text);
        written.push_back(path);
    };
    // A malformed translation throws when its turn comes; the files before it have already been
    // written.
    for (const auto& path : i18n::tableFiles(folder)) {
        if (path.stem() == "en")
            continue;
        const std::string content = i18n::readFileContent(path);
        const i18n::TableFile translation = i18n::parseTableFile(content, path.string(), path.stem().string());
        const std::string text = syncedTableText(english, &translation, translation.code);
        // Compared with the raw content, so a file that differs only in its line ends or a byte
        // order mark is rewritten too, while a matching file is left untouched.
        if (text != content)
            write(path, text);
    }
    for (const auto& code : newCodes) {
        const auto path = folder / (code + ".txt");
        // An existing file is never replaced here, so a code given twice does no harm.
        if (!std::filesystem::exists(path))
            write(path, syncedTableText(english, nullptr, code));
    }
    return written;
}
