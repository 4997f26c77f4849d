#include "i18n/generator/TableSync.h"

#include <fstream>
#include <iterator>
#include <map>

#include "i18n/tablefile/TableFolders.h"
#include "platform/os/Files.h"
#include "platform/os/Text.h"

namespace {

std::string fileContent(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

std::string syncedTableText(const i18n::TableFile& english, const i18n::TableFile* translation,
                            const std::string& code) {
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
        if (name == "IDS_LANGUAGE_CODE")
            translated.assign(code.begin(), code.end());
        else if (const i18n::TableFileEntry* entry = translation ? translation->find(name) : nullptr)
            translated = entry->text;
        text += name + " =" + (translated.empty() ? "" : " " + i18n::escapeTableText(translated)) + "\n";
    }
    return text;
}

std::vector<std::filesystem::path> syncTableFolder(const std::filesystem::path& folder,
                                                   const std::vector<std::string>& newCodes) {
    const i18n::TableFile english = i18n::readTableFile(folder / "en.txt");
    std::vector<std::filesystem::path> written;
    const auto write = [&](const std::filesystem::path& path, const std::string& text) {
        const auto wide = os::utf8ToUtf16(path.string());
        if (!wide || os::writeFileAtomically(*wide, text) != os::ERROR_SUCCESS_)
            throw i18n::TableFileError(path.string() + ": cannot be written");
        written.push_back(path);
    };
    for (const auto& path : i18n::tableFiles(folder)) {
        if (path.stem() == "en")
            continue;
        const i18n::TableFile translation = i18n::readTableFile(path);
        const std::string text = syncedTableText(english, &translation, translation.code);
        if (text != fileContent(path))
            write(path, text);
    }
    for (const auto& code : newCodes) {
        const auto path = folder / (code + ".txt");
        if (!std::filesystem::exists(path))
            write(path, syncedTableText(english, nullptr, code));
    }
    return written;
}
