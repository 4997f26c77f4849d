// Names shared by the profile provider and the profile files.
#pragma once

#include <set>
#include <string_view>

// Map key of the built-in profile; it never reaches a list or a file.
inline constexpr std::u16string_view builtInProfileKey = u"b6a5f0a5-85dd-4bfe-b69c-b6bcfc34e62f";

// Extension of a profile file, without the dot.
inline constexpr std::u16string_view profileFileExtension = u"qvprofile";

// Characters that cannot appear in a file name on the systems the profiles travel to; profile
// names carry them escaped.
const std::set<char16_t>& fileNameEscapeSet();
