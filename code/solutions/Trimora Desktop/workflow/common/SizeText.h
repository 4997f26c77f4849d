// The size texts of lists, totals and questions: "1023 bytes", "2 KB", "1.50 MB".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How numbers are written for the user: decimal digits of megabyte values, separators and the
// sizes of the digit groups (from the right; the last size repeats, 0 or nothing: no grouping).
struct NumberFormat {
    int fractionDigits = 2;
    std::u16string decimalSeparator = u".";
    std::u16string thousandSeparator = u",";
    std::vector<int> grouping{3};

    // The user's numeric locale (LC_ALL, LC_NUMERIC, LANG): the format a program set with
    // setUser, else the C library's for that locale; English (United States) digits when it
    // cannot be read. The process-wide C locale is neither used nor changed.
    static NumberFormat user();
    // The desktop program sets the format Qt gives the same locale at start-up (so its numbers
    // agree with its dates and need no generated C library locale); nothing goes back to the C
    // library's.
    static void setUser(std::optional<NumberFormat> format);
};

// Below 1024 (negative sizes included) in bytes without grouping, below 1 MiB or without megabytes in whole KB,
// else in MB with the format's decimals; values round half away from zero.
std::u16string formatFileSize(bool allowMegabytes, std::int64_t size, const NumberFormat& format = NumberFormat::user());
