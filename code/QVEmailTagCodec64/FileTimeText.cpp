/*
 * Converts between FILETIME ticks and 15-character UTC time text by way of a count of whole days
 * and the second within the day. Two inverse functions map calendar dates to days relative to
 * 1970, and kEpochDays shifts these to the FILETIME start in 1601. Formatting rejects years that
 * need five digits; parsing checks form and ranges before it does any arithmetic, so the day count
 * cannot be negative.
 */
#include "QVEmailTagCodec64/FileTimeText.h"

namespace qvemailtag {

namespace {

constexpr std::uint64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kSecondsPerDay = 86'400;

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
constexpr std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last. For 1601-01-01, y becomes 1600,
    // era is 4, doy and doe are 306, and the result is 4 * 146097 + 306 - 719468 = -134774.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct CivilDate {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

constexpr CivilDate civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out leap days before dividing by 365. Day 1460 of an era is a 29
    // February: (1460 - 1) / 365 gives year 3, while 1460 / 365 would already give year 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

constexpr std::int64_t kEpochDays = daysFromCivil(1601, 1, 1);

constexpr bool isLeapYear(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

constexpr unsigned daysInMonth(unsigned y, unsigned m) {
    constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month indexes the table directly, so it must be 1 to 12 here. February has 29 days in
    // 2000 but 28 in 1900.
    return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

void appendDigits(std::u16string& out, unsigned value, int width) {
    // Digits are filled from the right over zeros, so 7 at width 2 gives "07". Higher digits that
    // do not fit are lost, so callers must pass values within the width.
    std::u16string digits(static_cast<std::size_t>(width), u'0');
    for (int i = width - 1; i >= 0; --i, value /= 10)
        digits[static_cast<std::size_t>(i)] = static_cast<char16_t>(u'0' + value % 10);
    out += digits;
}

// Reads exactly `width` ASCII digits; false on anything else.
bool readDigits(std::u16string_view text, std::size_t at, int width, unsigned& value) {
    value = 0;
    for (int i = 0; i < width; ++i) {
        // There is no bounds check: text must hold at least at + width characters.
        const char16_t c = text[at + static_cast<std::size_t>(i)];
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - u'0');
    }
    return true;
}

} // namespace

std::u16string fileTimeToTimeText(std::uint64_t fileTime) {
    const std::uint64_t seconds = fileTime / kTicksPerSecond;
    const auto days = static_cast<std::int64_t>(seconds / kSecondsPerDay);
    const auto secondOfDay = static_cast<unsigned>(seconds % kSecondsPerDay);
    // For 116444736000000000 ticks, days is 134774, which cancels kEpochDays and gives day 0, so
    // the text is "19700101T000000".
    const CivilDate date = civilFromDays(kEpochDays + days);
    if (date.year > 9999)
        return {};
    std::u16string text;
    text.reserve(15);
    appendDigits(text, static_cast<unsigned>(date.year), 4);
    appendDigits(text, date.month, 2);
    appendDigits(text, date.day, 2);
    text += u'T';
    appendDigits(text, secondOfDay / 3600, 2);
    appendDigits(text, secondOfDay / 60 % 60, 2);
    appendDigits(text, secondOfDay % 60, 2);
    return text;
}

std::uint64_t timeTextToFileTime(std::u16string_view text) {
    // The exact length is what makes the fixed offsets below valid.
    if (text.size() != 15 || text[8] != u'T')
        return 0;
    unsigned year, month, day, hour, minute, second;
    if (!readDigits(text, 0, 4, year) || !readDigits(text, 4, 2, month) || !readDigits(text, 6, 2, day) ||
        !readDigits(text, 9, 2, hour) || !readDigits(text, 11, 2, minute) || !readDigits(text, 13, 2, second))
        return 0;
    // The month is tested before daysInMonth uses it as an index. "20230229T000000" fails because
    // that February has 28 days, and a leap second written as 60 is refused.
    if (year < 1601 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59)
        return 0;
    const auto days = static_cast<std::uint64_t>(daysFromCivil(year, month, day) - kEpochDays);
    // The latest accepted year is 9999, and its tick count still fits in 64 bits.
    const std::uint64_t seconds = days * kSecondsPerDay + hour * 3600u + minute * 60u + second;
    return seconds * kTicksPerSecond;
}

} // namespace qvemailtag
