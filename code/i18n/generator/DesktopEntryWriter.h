// Writes a desktop entry (an application entry, a KDE service menu) whose texts come from a string
// table: a template line "KEY=@IDS_NAME@" becomes KEY= the English text and KEY[locale]= each
// translation, without access keys. Other lines pass as they are (install-time @VARIABLES@
// included). Build-time only.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "i18n/tablefile/TableFile.h"

class DesktopEntryWriter {
public:
    // The table's files, English among them; throws i18n::TableFileError.
    explicit DesktopEntryWriter(const std::vector<std::filesystem::path>& files);

    // The entry made from the template; a name the English table lacks throws
    // i18n::TableFileError naming the template's line.
    std::string text(const std::string& templateText, const std::string& templateLabel) const;

private:
    std::vector<i18n::TableFile> tables_; // English first
};
