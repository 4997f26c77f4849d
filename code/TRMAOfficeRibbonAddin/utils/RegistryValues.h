// The ribbon settings' value readers: failures are answered with false and leave the output as it
// was; nothing throws.
#pragma once

#include <cstdint>
#include <string>

#include "platform/registry/RegistryTypes.h"

// Reads a text of at most 259 characters whatever the value's type: the units up to the first NUL
// (a terminator is supplied when the data lacks one). False when the key or value cannot be read
// or the data with its terminator would not fit 260 units.
bool readRegistryString(registry::RootKey root, std::u16string_view keyPath, std::u16string_view valueName,
                        std::u16string& text);
// Reads a value of exactly one byte (a boolean as REG_BINARY); any other length fails.
bool readRegistryBool(registry::RootKey root, std::u16string_view keyPath, std::u16string_view valueName,
                      std::uint8_t& value);
