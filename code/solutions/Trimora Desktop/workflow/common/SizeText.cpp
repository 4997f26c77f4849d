/*
 * Turns byte counts into texts in bytes, KB or MB, using integer arithmetic throughout.
 * formatFileSize picks the unit, formatQuotient rounds, and groupDigits places the separators. The
 * number format comes from the caller or from NumberFormat::user, which prefers a format stored
 * under the mutex over the C library's locale.
 */
#include "workflow/common/SizeText.h"

#include <climits>
#include <langinfo.h>
#include <locale.h>
#include <mutex>

#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "utils/TextConversion.h"

namespace {

// Digits of a non-negative number with the format's grouping.
std::u16string groupDigits(std::uint64_t value, const NumberFormat& format) {
    // Builds the text from the last digit backwards. With grouping {3, 2}, 1234567 gives 567, then
    // 34, then 12: "12,34,567".
    std::u16string digits = qvutils::decimalText(value);
    std::u16string out;
    std::size_t group = 0;
    int size = format.grouping.empty() ? 0 : format.grouping.front();
    int inGroup = 0;
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (size > 0 && inGroup == size) {
            out.insert(0, format.thousandSeparator);
            inGroup = 0;
            // Without a further positive size the current one stays in use, which makes the last
            // size repeat.
            if (group + 1 < format.grouping.size() && format.grouping[group + 1] > 0)
                size = format.grouping[++group];
        }
        out.insert(out.begin(), digits[i]);
        ++inGroup;
    }
    return out;
}

std::uint64_t powerOfTen(int digits) {
    std::uint64_t p = 1;
    while (digits-- > 0)
        p *= 10;
    return p;
}

// value / unit rounded half away from zero to the digits, exactly (no binary fractions).
std::u16string formatQuotient(std::uint64_t value, std::uint64_t unit, int digits, const NumberFormat& format) {
    const std::uint64_t scale = powerOfTen(digits);
    std::uint64_t whole = value / unit;
    // Adding half a unit before the division rounds. For 1572864 bytes in MB with two digits:
    // (524288 * 100 * 2 + 1048576) / 2097152 = 50, so "1.50".
    std::uint64_t fraction = ((value % unit) * scale * 2 + unit) / (2 * unit);
    // Rounding can fill the fraction: 2097151 bytes give 100 hundredths, which become 2.00. With
    // no digits the scale is 1, so this carry is the whole rounding.
    if (fraction >= scale) {
        ++whole;
        fraction -= scale;
    }
    std::u16string text = groupDigits(whole, format);
    if (digits > 0) {
        std::u16string fractionText = qvutils::decimalText(fraction);
        // Leading zeros are put back, so a fraction of 1 with two digits reads "01"; the carry
        // above keeps the fraction from having more than that many digits.
        text += format.decimalSeparator + std::u16string(static_cast<std::size_t>(digits) - fractionText.size(), u'0') +
                fractionText;
    }
    return text;
}

} // namespace

namespace {

std::mutex userFormatMutex;
std::optional<NumberFormat> userFormat;

} // namespace

void NumberFormat::setUser(std::optional<NumberFormat> format) {
    std::lock_guard lock(userFormatMutex);
    userFormat = std::move(format);
}

// Returns a copy made under the lock, so a later setUser does not change a format already handed
// out.
NumberFormat NumberFormat::user() {
    {
        std::lock_guard lock(userFormatMutex);
        if (userFormat)
            return *userFormat;
    }
    NumberFormat format;
    locale_t locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (!locale)
        return format;
    const std::u16string decimal = qvutils::fromUTF8(nl_langinfo_l(RADIXCHAR, locale));
    // Without a decimal separator the defaults stay as a whole, not mixed with parts of the
    // locale.
    if (!decimal.empty()) {
        format.decimalSeparator = decimal;
        format.thousandSeparator = qvutils::fromUTF8(nl_langinfo_l(THOUSEP, locale));
        format.grouping.clear();
        // The grouping is a string of byte-sized numbers, not of digit characters; zero or
        // CHAR_MAX ends it.
        for (const char* g = nl_langinfo_l(GROUPING, locale); *g && *g != CHAR_MAX; ++g)
            format.grouping.push_back(*g);
        if (format.thousandSeparator.empty())
            format.grouping.clear();
    }
    freelocale(locale);
    return format;
}

std::u16string formatFileSize(bool allowMegabytes, std::int64_t size, const NumberFormat& format) {
    // Byte counts have at most four digits and are shown ungrouped ("1023 bytes").
    if (size < 1024)
        return qvutils::decimalText(size) + u" " + loadString(IDS_SIZE_BYTES);
    const auto value = static_cast<std::uint64_t>(size);
    // The unit is chosen before rounding, so 1048575 bytes read "1,024 KB" and not "1.00 MB".
    if (value < 0x100000 || !allowMegabytes)
        return formatQuotient(value, 1024, 0, format) + u" " + loadString(IDS_SIZE_KB);
    return formatQuotient(value, 0x100000, format.fractionDigits, format) + u" " + loadString(IDS_SIZE_MB);
}
