// Texts of the tables without their access key, for places that have none: file names, the file
// managers' menu files, measuring a caption.
#pragma once

#include <string>
#include <string_view>

namespace i18n {

// "&Open" -> "Open", "R&&D" -> "R&D", and the bracketed key of languages without Latin letters
// with its brackets: "ファイル(&F)..." -> "ファイル...".
std::u16string withoutAccessKey(std::u16string_view text);

} // namespace i18n
