// The user's languages for the length of a test, given back to the environment's at its end,
// whatever the test's outcome (an early ASSERT included).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "i18n/UserLanguages.h"

namespace trmtest {

class ScopedUserLanguages {
public:
    // The languages a program sets itself.
    explicit ScopedUserLanguages(std::vector<std::string> languages) { i18n::setUserLanguages(std::move(languages)); }
    // The languages the environment gives with one locale variable set (LANG, LANGUAGE, ...).
    ScopedUserLanguages(const char* variable, const std::string& value) {
        env_.emplace(variable, value);
        i18n::useEnvironmentLanguages();
    }
    ~ScopedUserLanguages() {
        env_.reset();
        i18n::useEnvironmentLanguages();
    }
    ScopedUserLanguages(const ScopedUserLanguages&) = delete;
    ScopedUserLanguages& operator=(const ScopedUserLanguages&) = delete;

private:
    std::optional<ScopedEnv> env_;
};

} // namespace trmtest
