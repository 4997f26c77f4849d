// The ribbon position values: one XML attribute each, as an administrator may type it, made into
// exactly the attribute text the ribbon XML needs.
#pragma once

#include <initializer_list>
#include <string>

// "name = 'value'" (one "=", blanks around the parts, the value optionally in double quotes or
// apostrophes, the name one of names in any letter case) becomes name="value" with the name as
// spelled in names and the value escaped for XML. Anything else gives the empty text.
std::u16string normalizeAttribute(std::u16string_view text, std::initializer_list<std::u16string_view> names);
// The names "id", "idMso" and "idQ", for the tab and the group.
std::u16string normalizeTabAttributes(std::u16string_view text);
std::u16string normalizeGroupAttributes(std::u16string_view text);
