/*
 * Converts paths between UTF-16 and native bytes; one that cannot be converted becomes an empty
 * native path.
 */
#include "platform/os/Files.h"

#include "platform/os/Text.h"

namespace os {

std::string nativePath(std::u16string_view path) { return utf16EscapedToBytes(path).value_or(std::string()); }

std::u16string fromNativePath(std::string_view path) { return bytesToUtf16Escaped(path); }

} // namespace os
