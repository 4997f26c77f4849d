// Keeps each language file of a table laid out as its English file: the same comments, names and
// order, line for line, so that the two read side by side. Translations are kept; a name new in
// English gets an empty (untranslated) text; a name English dropped is dropped.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "i18n/tablefile/TableFile.h"

// The language file's new content. The translation may be absent (a new language).
std::string syncedTableText(const i18n::TableFile& english, const i18n::TableFile* translation,
                            const std::string& code);

// Rewrites the language files of a table folder that differ from their synced form, and makes
// <code>.txt for each new code it lacks; gives the files written. Throws i18n::TableFileError.
std::vector<std::filesystem::path> syncTableFolder(const std::filesystem::path& folder,
                                                   const std::vector<std::string>& newCodes);
