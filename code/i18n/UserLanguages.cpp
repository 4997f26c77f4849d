/*
 * Holds the language list of the process, set by a program or else read from the environment at
 * each call, and a counter raised by each change so that cached choices can tell they are out of
 * date.
 */
#include "i18n/UserLanguages.h"

#include <atomic>
#include <mutex>
#include <optional>

#include "i18n/LanguageChoice.h"

namespace {

std::mutex languagesMutex;
// No value means the environment decides; an empty list still counts as set.
std::optional<std::vector<std::string>> setLanguages;
// Starts at 1, so that a cache starting at 0 makes its first choice.
std::atomic<unsigned> generation{1};

} // namespace

namespace i18n {

std::vector<std::string> userLanguages() {
    {
        std::lock_guard lock(languagesMutex);
        if (setLanguages)
            return *setLanguages;
    }
    return environmentLanguages();
}

void setUserLanguages(std::vector<std::string> languages) {
    std::lock_guard lock(languagesMutex);
    setLanguages = std::move(languages);
    ++generation;
}

void useEnvironmentLanguages() {
    std::lock_guard lock(languagesMutex);
    setLanguages.reset();
    ++generation;
}

unsigned userLanguagesGeneration() { return generation.load(std::memory_order_acquire); }

} // namespace i18n
