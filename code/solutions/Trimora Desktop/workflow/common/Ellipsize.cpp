/*
 * Shortens a text by cutting characters around its middle and asking the caller's fit test again
 * after each cut.
 */
#include "workflow/common/Ellipsize.h"

namespace {
constexpr std::u16string_view kEllipsis = u"...";
}

std::u16string ellipsizeToFit(const std::u16string& text, const TextRectangle& rectangle, const IStringRectFitTest& fitTest,
                              const std::u16string& prefix, const std::u16string& suffix) {
    std::u16string current = text;
    std::size_t at = 0; // where the "..." stands once inserted
    bool shortened = false;
    bool takeBefore = true;
    while (current != kEllipsis && !fitTest.fits(prefix + current + suffix, rectangle)) {
        if (!shortened) {
            // Twelve characters give at = 5, so ABCDEFGHIJKL becomes ABCDE...JKL; a text of up to
            // three characters becomes "..." at once.
            at = current.size() / 2 > 0 ? current.size() / 2 - 1 : 0;
            current.erase(at, kEllipsis.size() + 1);
            current.insert(at, kEllipsis);
            shortened = true;
            continue;
        }
        // When one side is used up the other gives the character; the loop condition ensures that
        // one is left.
        const bool before = at > 0 && (takeBefore || at + kEllipsis.size() == current.size());
        if (before)
            current.erase(--at, 1);
        else
            current.erase(at + kEllipsis.size(), 1);
        takeBefore = !before;
    }
    return current;
}
