// What a translation keeps of the English text: its placeholders, its access key, its line breaks
// and its link tags, so that the code fills in and shows it the same way.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace i18n {

struct TextMarkers {
    // Sorted, since word order may change: "%1".."%9", "{0}".."{9}" and "%%".
    std::vector<std::u16string> placeholders;
    // printf conversions ("%s", "%d", "%.f") in their order, which filling them in relies on.
    std::vector<std::u16string> conversions;
    int accessKeys = 0; // "&" before a character ("&&" is an ampersand)
    int lineFeeds = 0;
    int carriageReturns = 0;
    int linkTags = 0; // "<a ...>", "<a>" and "</a>" of task-dialog links, in any case

    bool operator==(const TextMarkers&) const = default;
};

TextMarkers textMarkers(std::u16string_view text);

// "placeholders %1 %2, conversions none, 1 access key, 2 line feeds, 0 carriage returns, 0 link tags"
std::string describe(const TextMarkers& markers);

} // namespace i18n
