/*
 * Walks the text once with three states, gathering characters in current until white space outside
 * quotes ends the argument.
 */
#include "TRMANotesHelper/helper/CommandLine.h"

#include <cwctype>

std::vector<std::u16string> splitCommandLine(std::u16string_view text) {
    enum State { Between, Inside, Quoted };
    std::vector<std::u16string> arguments;
    std::u16string current;
    State state = Between;
    for (const char16_t c : text) {
        if (c == u'"') {
            // A closing quote leads to Inside, not Between, so text right behind it joins the
            // argument and an empty pair still counts as one.
            state = state == Quoted ? Inside : Quoted;
        } else if (state != Quoted && std::iswspace(static_cast<std::wint_t>(c))) {
            if (state == Inside) {
                arguments.push_back(std::move(current));
                current.clear();
            }
            state = Between;
        } else {
            current.push_back(c);
            if (state == Between)
                state = Inside;
        }
    }
    if (!current.empty())
        arguments.push_back(std::move(current));
    return arguments;
}
