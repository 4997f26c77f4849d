/*
 * Turns sizes and percentages into the short texts of cells and totals, bringing out-of-range
 * numbers into range before they are formatted.
 */
#include "lists/ReportTexts.h"

#include <charconv>
#include <limits>

#include "workflow/common/SizeText.h"

std::u16string sizeText(std::uint64_t size, bool allowMegabytes) {
    constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // The cap keeps the cast to a signed number from turning negative.
    return formatFileSize(allowMegabytes, static_cast<std::int64_t>(size < kLargest ? size : kLargest));
}

std::u16string fileSizeText(std::uint64_t size, bool allowMegabytes) {
    return size == 0 ? std::u16string() : sizeText(size, allowMegabytes);
}

std::u16string reductionText(double percent) {
    // Not a number counts as no reduction.
    if (!(percent >= 1.0))
        return u"<1%";
    // The cap also keeps the text inside the small buffer: 1e300 in fixed notation would need 301
    // digits.
    const double limited = percent < 99.0 ? percent : 99.0;
    char digits[8];
    // Exact halves round to the even digit, so 2.5 gives "2".
    const auto end = std::to_chars(digits, digits + sizeof digits, limited, std::chars_format::fixed, 0).ptr;
    return std::u16string(digits, end) + u"%";
}
