// The program's name (the application's name and the caption of its message boxes) and the
// major version the titles show ("Trimora Desktop 9").
#pragma once

#include <string_view>

inline constexpr std::u16string_view kProgramName = u"Trimora";

inline constexpr std::u16string_view kMajorVersionText = u"9";
