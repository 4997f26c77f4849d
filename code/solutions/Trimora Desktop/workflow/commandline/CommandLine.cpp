/*
 * Splits a command line into the program path, switches and file arguments. The text constructor
 * peels tokens one by one off a view of its stored text, while fromArguments takes each process
 * argument as a finished token. Both sort the tokens with isKnownSwitch, so the two ways in agree
 * on what a switch is.
 */
#include "workflow/commandline/CommandLine.h"

#include <algorithm>

#include "platform/os/Files.h"
#include "settings/constants/SwitchTable.h"
#include "utils/PathUtils.h"

namespace {

// The next token from the front of the rest, which loses the token and its delimiters.
std::u16string takeToken(std::u16string_view& rest) {
    std::u16string token;
    // A quote counts only at the front of a token: a"b c" splits into a"b and c".
    if (!rest.empty() && rest.front() == u'"') {
        const std::size_t close = rest.find(u'"', 1);
        if (close == std::u16string_view::npos) {
            token = rest.substr(1);
            rest = {};
        } else {
            token = rest.substr(1, close - 1);
            // The clamp covers a closing quote that ends the text: for "ab" with its quotes, close
            // is 3 and the size 4, so close + 2 would pass the end.
            rest.remove_prefix(std::min(rest.size(), close + 2)); // the quote and the blank after it
        }
        return token;
    }
    const std::size_t blank = rest.find(u' ');
    if (blank == std::u16string_view::npos) {
        token = rest;
        rest = {};
    } else {
        token = rest.substr(0, blank);
        rest.remove_prefix(blank + 1);
    }
    return token;
}

} // namespace

bool isKnownSwitch(std::u16string_view token) {
    if (token == kFilesSwitch || token.starts_with(kParentWindowSwitch))
        return true;
    return std::any_of(commandLineSwitchTable.begin(), commandLineSwitchTable.end(),
                       [&](const SwitchTableEntry& row) { return row.switchText == token; });
}

CommandLine::CommandLine(std::u16string fullText) : fullText_(std::move(fullText)) {
    std::u16string_view rest = fullText_;
    programPath_ = takeToken(rest);
    // One blank at the very end adds no argument, because the rest is already empty after the
    // token before it.
    while (!rest.empty()) {
        std::u16string token = takeToken(rest);
        (isKnownSwitch(token) ? switches_ : fileArguments_).push_back(std::move(token));
    }
}

CommandLine CommandLine::fromArguments(const std::vector<std::string>& arguments, const std::u16string& workingFolder) {
    CommandLine line;
    for (const std::string& argument : arguments) {
        std::u16string token = os::fromNativePath(argument);
        if (!line.fullText_.empty())
            line.fullText_ += u' ';
        // This must come before the token is moved below; it also keeps a relative path as it was
        // given, not joined with workingFolder.
        line.fullText_ += token.empty() || token.find(u' ') != std::u16string::npos ? u'"' + token + u'"' : token;
        // Compares addresses, not values, so a later argument with the same text as the program is
        // still sorted as an argument.
        if (&argument == &arguments.front())
            line.programPath_ = std::move(token);
        else if (isKnownSwitch(token))
            line.switches_.push_back(std::move(token));
        else
            line.fileArguments_.push_back(token.empty() || token.starts_with(u'/') ? std::move(token)
                                                                                   : qvutils::join(workingFolder, token));
    }
    return line;
}

bool CommandLine::hasSwitch(std::u16string_view name) const {
    return std::find(switches_.begin(), switches_.end(), name) != switches_.end();
}
