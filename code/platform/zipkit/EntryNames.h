// How the zip kit compares entry names: letter case is ignored, "\" and "/" are the same
// character, and leading slashes do not count. A pattern may hold "*", which matches any run of
// characters (also an empty one) and must cover the whole name.
#pragma once

#include <string>
#include <string_view>

namespace zipkit {

// The name as it is compared: separators made "/", leading ones removed, letters folded.
std::u16string comparableName(std::u16string_view name);
bool namesEqual(std::u16string_view a, std::u16string_view b);
bool matchesPattern(std::u16string_view name, std::u16string_view pattern);

} // namespace zipkit
