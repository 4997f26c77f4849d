/*
 * Walks the text from one separator to the next and returns views, so the text must outlive the
 * pieces.
 */
#include "utils/TextSplit.h"

namespace qvutils {

std::vector<std::u16string_view> splitText(std::u16string_view text, std::u16string_view separator) {
    // An empty separator would be found at the same place each time, and the loop below would not
    // end.
    if (separator.empty())
        return {text};
    std::vector<std::u16string_view> pieces;
    for (std::size_t at = 0;;) {
        const std::size_t next = text.find(separator, at);
        pieces.push_back(text.substr(at, next == text.npos ? text.npos : next - at));
        if (next == text.npos)
            return pieces;
        // After a final separator this equals the text's size, which substr accepts and answers
        // with the empty last piece.
        at = next + separator.size();
    }
}

} // namespace qvutils
