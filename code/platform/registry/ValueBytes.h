// The raw bytes of typed registry values as Windows stores them: UTF-16LE text with its NUL, a
// list of texts each with its NUL and one more NUL, a little-endian DWORD.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/RegistryTypes.h"

namespace registry {

std::string szBytes(std::u16string_view text);                     // REG_SZ
std::string multiSzBytes(const std::vector<std::u16string>& texts);  // REG_MULTI_SZ
std::string dwordBytes(std::uint32_t value);                       // REG_DWORD
// The first four bytes as a little-endian DWORD; `bytes` holds at least four.
std::uint32_t dwordOf(std::string_view bytes);
// The UTF-16 units of raw bytes, NULs included; an odd last byte is dropped.
std::u16string unitsOf(std::string_view bytes);
// A REG_SZ or REG_EXPAND_SZ value (not expanded) read into a buffer of maxBytes: the units before
// the first NUL. Nothing for another type, data larger than the buffer, or data that is neither
// empty nor ends with a NUL.
std::optional<std::u16string> terminatedText(std::uint32_t type, std::string_view data, std::size_t maxBytes);
// terminatedText of a value read from its key; nothing too when the key or value cannot be read.
std::optional<std::u16string> readTerminatedText(RootKey root, std::u16string_view keyPath,
                                                 std::u16string_view valueName, std::size_t maxBytes);

} // namespace registry
