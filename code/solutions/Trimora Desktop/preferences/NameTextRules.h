// The texts the preferences add to the names of optimised copies and backups: what they may
// hold, how they show in an example name, and how their separator follows the side they go on.
#pragma once

#include <cstddef>
#include <string>

inline constexpr std::size_t kNameTextMaxLength = 40;

// The double quote and * / : < > ? \ |, which a Windows file name cannot hold.
bool isForbiddenNameCharacter(char16_t c);

struct FilteredNameText {
    std::u16string text;
    std::size_t cursor = 0;
    bool refusedCharacters = false;  // a forbidden character was taken out
};

// An edited text made acceptable: forbidden characters are taken out, and a text longer than
// kNameTextMaxLength loses the excess just before the cursor, which is the end of what was
// typed or pasted there.
FilteredNameText filterNameText(const std::u16string& text, std::size_t cursor);

// "Example: " and the example name with ".ppt": "File" followed by the text when it goes after
// the name, else the text followed by "File".
std::u16string nameTextExample(const std::u16string& text, bool afterName);

// After a change of side, the first of " - ", " ", "-" and "_" that the text has on the old
// side moves to the new one: to the start when the text now goes after the name, to the end
// when it goes before. Any other text stays.
std::u16string moveNameTextSeparator(const std::u16string& text, bool afterName);
