// The text that names the element a picture use or an embedded object came from: a kind prefix,
// the element's index among the elements of that kind in its part (document order, from 0), ":"
// and the number of such elements, as in "pic:2:5".
//
// Each collecting pass has its own kind, so a later write-back can find the very element it read:
// p:pic elements and shape picture fills are numbered in different element lists.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace locator {

enum Kind : std::int32_t {
    kPicture = 0,       // "pic:"  p:pic, w:drawing, worksheet picture
    kBackground = 1,    // "bkg:"  slide background (always bkg:0:1)
    kVmlPicture = 2,    // "vpic:" Word w:pict picture
    kWordObject = 3,    // "embo:" Word w:object object
    kWordPictObject = 4, // "embp:" Word w:pict object
    kShapeFill = 5,     // "fill:" picture fill of a shape (counted among a:blipFill elements)
};

} // namespace locator

// The prefix of the kind; an unknown kind gives "embp:".
std::u16string locatorPrefix(std::int32_t kind);

// prefix + index + ":" + count, decimal without grouping.
std::u16string makeLocatorText(std::int32_t index, std::int32_t count, std::int32_t kind);

struct LocatorParts {
    std::int32_t kind = 0;
    std::int32_t index = 0;
    std::int32_t count = 0;
};

// Reads a locator text back; nothing for an unknown prefix, a missing or non-decimal field, a
// negative value or an index not below the count.
std::optional<LocatorParts> parseLocator(const std::u16string& text);

// The pieces between ":" characters in order, including the text after the last ":"; a text
// without ":" gives no piece.
std::vector<std::u16string> splitLocator(const std::u16string& text);
