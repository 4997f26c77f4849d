// Points HOME and the XDG folders at a fresh temporary folder for the test, and back afterwards.
#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "TestSupport.h"

// The environment belongs to the whole process, so tests built on this must not run side by side
// in threads. A derived fixture that overrides SetUp or TearDown has to call the one here.
class UserFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto& [name, sub] : folders()) {
            const char* old = std::getenv(name.c_str());
            // Copied before setenv, which may invalidate the pointer. An unset variable is kept as
            // nullopt, apart from one set to empty text, so TearDown removes the first and
            // restores the second.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            ::setenv(name.c_str(), (home_.path() / sub).c_str(), 1);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

    std::filesystem::path configHome() const { return home_.path() / ".config"; }
    std::filesystem::path dataHome() const { return home_.path() / ".local/share"; }
    std::filesystem::path profilesFolder(int major) const {
        return configHome() / "Alderwyn" / ("Trimora Desktop " + std::to_string(major)) / "Profiles";
    }

private:
    static const std::map<std::string, std::string>& folders() {
        static const std::map<std::string, std::string> f{
            {"HOME", ""}, {"XDG_CONFIG_HOME", ".config"}, {"XDG_DATA_HOME", ".local/share"}, {"XDG_CONFIG_DIRS", "etc-xdg"}};
        return f;
    }
    // Destroyed after TearDown, so the variables have stopped pointing at it by then.
    trmtest::TempDir home_;
    std::map<std::string, std::optional<std::string>> saved_;
};
