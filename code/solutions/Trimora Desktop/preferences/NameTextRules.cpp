/*
 * Works on plain strings without touching the dialog: filtering keeps the cursor at the same place
 * in the text while characters vanish, and the example and separator functions depend on the side
 * the text goes on.
 */
#include "preferences/NameTextRules.h"

#include <algorithm>
#include <string_view>

#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"

bool isForbiddenNameCharacter(char16_t c) { return std::u16string_view(u"\"*/:<>?\\|").find(c) != std::u16string_view::npos; }

FilteredNameText filterNameText(const std::u16string& text, std::size_t cursor) {
    FilteredNameText result;
    // A cursor past the end counts as the end. It is then recounted from 0, one step for each kept
    // character before it.
    const std::size_t typedEnd = std::min(cursor, text.size());
    cursor = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isForbiddenNameCharacter(text[i])) {
            result.refusedCharacters = true;
            continue;
        }
        result.text += text[i];
        if (i < typedEnd)
            ++cursor;
    }
    if (result.text.size() > kNameTextMaxLength) {
        const std::size_t excess = result.text.size() - kNameTextMaxLength;
        // With 45 characters and the cursor at 10, the excess is 5: characters 5 to 9 go and the
        // cursor lands on 5. With the cursor at 3 the cut starts at 0 and also takes two
        // characters after the cursor.
        const std::size_t from = cursor >= excess ? cursor - excess : 0;
        result.text.erase(from, excess);
        cursor = from;
    }
    result.cursor = cursor;
    return result;
}

std::u16string nameTextExample(const std::u16string& text, bool afterName) {
    const std::u16string file = loadString(IDS_EXAMPLE_FILE);
    return loadString(IDS_EXAMPLE) + u" " + (afterName ? file + text : text + file) + u".ppt";
}

std::u16string moveNameTextSeparator(const std::u16string& text, bool afterName) {
    // " - " must come before " ", or "Copy - " would lose only its last space instead of becoming
    // " - Copy".
    for (std::u16string_view separator : {u" - ", u" ", u"-", u"_"}) {
        const std::u16string_view view(text);
        if (afterName && view.ends_with(separator))
            return std::u16string(separator) + text.substr(0, text.size() - separator.size());
        if (!afterName && view.starts_with(separator))
            return text.substr(separator.size()) + std::u16string(separator);
    }
    return text;
}
