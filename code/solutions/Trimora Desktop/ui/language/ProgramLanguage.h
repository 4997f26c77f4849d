// The program's language. Qt's list of the user's languages (QLocale::system().uiLanguages(), read
// from LANGUAGE, LC_ALL, LC_MESSAGES and LANG as every module of the system reads them) chooses the
// string tables' language, and Qt's own texts (standard buttons, file dialogs, edit menus) come from
// Qt's translations of that same language, so no window mixes two.
#pragma once

#include <QStringList>

// Call once the application exists, before any window or text is made.
void installProgramLanguage();

// The same for a given list of languages ("de_DE", "pt-BR"): tests show windows in each language.
void setProgramLanguages(const QStringList& languages);
