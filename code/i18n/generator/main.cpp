// trm-string-tables: the build's tool for the string tables (lang/<code>.txt).
//   trm-string-tables cpp --function NAME --output FILE [--include HEADER]... FILE...
//       writes the C++ tables of one module (run by trm_string_table in the build)
//   trm-string-tables desktop-entry --template FILE --output FILE FILE...
//       writes a desktop entry whose KEY=@IDS_NAME@ lines take the table's texts in every language
//   trm-string-tables sync [--new CODE]... FOLDER...
//       lays every language file out as its English file, below each folder, and starts the file
//       of each language of i18n::kTranslatedLanguages and each --new CODE that a folder lacks
// A malformed file ends the tool with status 1 and "file:line: what" on standard error.
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "i18n/generator/CppTableWriter.h"
#include "i18n/generator/DesktopEntryWriter.h"
#include "i18n/generator/TableSync.h"
#include "i18n/tablefile/TableFolders.h"

namespace {

int usage() {
    std::cerr << "usage: trm-string-tables cpp --function NAME --output FILE [--include HEADER]... FILE...\n"
                 "       trm-string-tables desktop-entry --template FILE --output FILE FILE...\n"
                 "       trm-string-tables sync [--new CODE]... FOLDER...\n";
    return 2;
}

int writeCpp(const std::vector<std::string>& args) {
    std::string function;
    std::filesystem::path output;
    std::vector<std::string> headers;
    std::vector<std::filesystem::path> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--function" && hasValue)
            function = args[++i];
        else if (args[i] == "--output" && hasValue)
            output = args[++i];
        else if (args[i] == "--include" && hasValue)
            headers.push_back(args[++i]);
        else
            files.emplace_back(args[i]);
    }
    if (function.empty() || output.empty() || files.empty())
        return usage();
    i18n::writeFileContent(output, CppTableWriter(function, headers).source(files, output));
    return 0;
}

int writeDesktopEntry(const std::vector<std::string>& args) {
    std::filesystem::path templatePath;
    std::filesystem::path output;
    std::vector<std::filesystem::path> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--template" && hasValue)
            templatePath = args[++i];
        else if (args[i] == "--output" && hasValue)
            output = args[++i];
        else
            files.emplace_back(args[i]);
    }
    if (templatePath.empty() || output.empty() || files.empty())
        return usage();
    const std::string text = i18n::readFileContent(templatePath);
    i18n::writeFileContent(output, DesktopEntryWriter(files).text(text, templatePath.string()));
    return 0;
}

int sync(const std::vector<std::string>& args) {
    std::vector<std::string> newCodes(std::begin(i18n::kTranslatedLanguages), std::end(i18n::kTranslatedLanguages));
    std::vector<std::filesystem::path> roots;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--new" && i + 1 < args.size())
            newCodes.push_back(args[++i]);
        else
            roots.emplace_back(args[i]);
    }
    if (roots.empty())
        return usage();
    for (const auto& root : roots)
        for (const auto& folder : i18n::tableFolders(root))
            for (const auto& written : syncTableFolder(folder, newCodes))
                std::cout << "written: " << written.string() << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return usage();
    const std::vector<std::string> args(argv + 2, argv + argc);
    try {
        if (std::strcmp(argv[1], "cpp") == 0)
            return writeCpp(args);
        if (std::strcmp(argv[1], "desktop-entry") == 0)
            return writeDesktopEntry(args);
        if (std::strcmp(argv[1], "sync") == 0)
            return sync(args);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return usage();
}
