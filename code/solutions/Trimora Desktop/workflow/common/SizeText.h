// The size texts of lists, totals and questions: "1023 bytes", "2 KB", "1.50 MB".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// How numbers are written for the user: decimal digits of megabyte values, separators and the
// sizes of the digit groups (from the right; the last size repeats, 0 or nothing: no grouping).
struct NumberFormat {
    int fractionDigits = 2;
    std::u16string decimalSeparator = u".";
    std::u16string thousandSeparator = u",";
    std::vector<int> grouping{3};

    // The user's numeric locale (LC_ALL, LC_NUMERIC, LANG); English (United States) digits
    // when it cannot be read. The process-wide C locale is neither used nor changed.
    static NumberFormat user();
};

// Below 1024 (negative sizes included) in bytes without grouping, below 1 MiB or without megabytes in whole KB,
// else in MB with the format's decimals; values round half away from zero.
std::u16string formatFileSize(bool allowMegabytes, std::int64_t size, const NumberFormat& format = NumberFormat::user());
