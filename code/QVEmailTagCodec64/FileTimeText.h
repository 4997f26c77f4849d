#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qvemailtag {

// FILETIME (100-ns intervals since 1601-01-01 UTC) as the UTC time text
// YYYYMMDDTHHMMSS; the fraction of the second is dropped, never rounded.
// Empty when the time lies after 9999, which the 15 characters cannot hold.
std::u16string fileTimeToTimeText(std::uint64_t fileTime);

// The 15-character text YYYYMMDDTHHMMSS (UTC) as a FILETIME; 0 for any other
// form, an invalid date or time, or a time before 1601.
std::uint64_t timeTextToFileTime(std::u16string_view text);

} // namespace qvemailtag
