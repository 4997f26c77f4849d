// The major version the titles show ("Trimora Desktop 9").
#pragma once

#include <string_view>

inline constexpr std::u16string_view kMajorVersionText = u"9";
