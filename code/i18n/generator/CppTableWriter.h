// Writes a module's string tables as C++: one sorted constant table per language file and the
// module's function giving its i18n::ModuleStrings. Build-time only.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "i18n/tablefile/TableFile.h"

class CppTableWriter {
public:
    // The headers declare the id names the files use; the function is the module's accessor
    // ("desktopStrings").
    CppTableWriter(std::string function, std::vector<std::string> headers);

    // Checks the files (English present and complete, every file carrying its own code) and gives
    // the source to be written to the output; a check that fails throws i18n::TableFileError
    // naming the file.
    std::string source(const std::vector<std::filesystem::path>& files, const std::filesystem::path& output) const;

private:
    std::string function_;
    std::vector<std::string> headers_;
};
