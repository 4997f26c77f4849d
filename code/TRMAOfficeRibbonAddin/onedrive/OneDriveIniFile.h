// Reader of the "AddedScope" lines of a OneDrive client's ".ini" settings file (UTF-16LE, lines
// ending in a line feed): each line AddedScope = NUMBER HEXID ... "TEXT" maps the scope id to the
// text in the line's last pair of double quotes; a later line of the same id wins. Other lines
// are ignored. Read-only; opening failures throw OneDriveIniFileError.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>

class OneDriveIniFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class OneDriveIniFile {
public:
    static std::unique_ptr<OneDriveIniFile> create(const std::u16string& path);

    // The scope's text; the id is compared exactly (letter case counts).
    std::optional<std::u16string> findScope(const std::u16string& id) const;

    // One line's scope id and text, when the line is an "AddedScope" line.
    static std::optional<std::pair<std::u16string, std::u16string>> parseAddedScope(std::u16string_view line);

private:
    OneDriveIniFile() = default;

    std::unordered_map<std::u16string, std::u16string> scopes_;
};
