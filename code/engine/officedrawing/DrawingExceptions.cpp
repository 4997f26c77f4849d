/*
 * Compares a record's type or size with what its reader needs and throws with both numbers in the
 * message when they do not fit.
 */
#include "engine/officedrawing/DrawingExceptions.h"

#include <cstdio>

std::u16string UnexpectedValueErrorDetail::getDescription() const {
    // Two 64-bit numbers of 20 characters and the words fit. Shorter ones are padded to ten
    // digits, as in "expected 0000000025".
    char text[64];
    std::snprintf(text, sizeof text, "expected %010lld found %010lld", static_cast<long long>(expected_),
                  static_cast<long long>(found_));
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

void expectRecordType(std::uint16_t expected, std::uint16_t found) {
    if (expected != found)
        throw RecordTypeException(new UnexpectedValueErrorDetail(expected, found));
}

void expectRecordSize(std::uint32_t minimum, std::uint32_t found) {
    if (found < minimum)
        throw RecordSizeException(new UnexpectedValueErrorDetail(minimum, found));
}
