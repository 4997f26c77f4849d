// Splitting a text at a separator, the one way the system does it.
#pragma once

#include <string_view>
#include <vector>

namespace qvutils {

// The pieces between the occurrences of the separator, empty ones included: "a,,b" by "," gives
// "a", "", "b"; "" gives one empty piece. An empty separator gives the whole text. The pieces
// view the text.
std::vector<std::u16string_view> splitText(std::u16string_view text, std::u16string_view separator);

} // namespace qvutils
