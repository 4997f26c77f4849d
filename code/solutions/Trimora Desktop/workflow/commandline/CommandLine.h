// The desktop program's command line: one text split into the program path, the switches and the
// file arguments. The grammar is the one the integrations write: tokens are separated by one
// blank; a token that begins with a double quote runs to the next double quote (which, with the
// character after it, is dropped); there is no escape character, and two blanks in a row give an
// empty file argument. Absolute paths begin with "/", so a token is a switch only when it is a
// known one (isKnownSwitch); every other token is a file argument.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CommandLine {
public:
    // Splits the text by the grammar above.
    explicit CommandLine(std::u16string fullText);

    // The process arguments (the program first), which arrive one by one: each is one token,
    // whatever bytes it holds (quotes, blanks, line feeds, bytes that are not UTF-8, kept as
    // os::fromNativePath keeps them), and is never split again.
    // A file argument that is a relative path is made whole against workingFolder, so every later
    // use (a running instance, the results, the file dialogs) names the same file. fullText is
    // the arguments joined by blanks, those that are empty or hold a blank quoted.
    static CommandLine fromArguments(const std::vector<std::string>& arguments, const std::u16string& workingFolder);

    const std::u16string& fullText() const { return fullText_; }
    const std::u16string& programPath() const { return programPath_; }
    const std::vector<std::u16string>& fileArguments() const { return fileArguments_; }
    // In command-line order, with their slash.
    const std::vector<std::u16string>& switches() const { return switches_; }
    // Exact comparison, with case.
    bool hasSwitch(std::u16string_view name) const;

private:
    CommandLine() = default;

    std::u16string fullText_;
    std::u16string programPath_;
    std::vector<std::u16string> fileArguments_;
    std::vector<std::u16string> switches_;
};

inline constexpr std::u16string_view kFilesSwitch = u"/files";
inline constexpr std::u16string_view kParentWindowSwitch = u"/hwnd=";

// A row of the switch table, "/files", or a token that begins with "/hwnd=".
bool isKnownSwitch(std::u16string_view token);
