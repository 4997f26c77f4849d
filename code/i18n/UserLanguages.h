// The user's languages for every string table of this process.
#pragma once

#include <string>
#include <vector>

namespace i18n {

// The environment's languages (environmentLanguages) until a program sets its own. The desktop
// program sets Qt's list at start-up, before any text is loaded; tests set the language they show.
std::vector<std::string> userLanguages();
void setUserLanguages(std::vector<std::string> languages);
void useEnvironmentLanguages();

// Changes with every set, so that the tables choose their language again.
unsigned userLanguagesGeneration();

} // namespace i18n
