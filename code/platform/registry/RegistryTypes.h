// The registry's vocabulary: the two hives, value types and the results the layer gives.
#pragma once

#include <cstdint>
#include <string>

#include "platform/os/Win32Error.h"

namespace registry {

enum class RootKey { CurrentUser, LocalMachine };

inline constexpr std::uint32_t REG_NONE = 0;
inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_EXPAND_SZ = 2;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;
inline constexpr std::uint32_t REG_MULTI_SZ = 7;

// Results beyond the os layer's table, with their Windows values.
inline constexpr os::Win32Error ERROR_BADDB = 1009;        // the hive file is not a hive
inline constexpr os::Win32Error ERROR_KEY_DELETED = 1018;  // the open key was deleted meanwhile
inline constexpr os::Win32Error ERROR_NO_MORE_ITEMS = 259;

struct Value {
    std::u16string name;
    std::uint32_t type = REG_NONE;
    std::string data;  // the raw bytes as stored
};

} // namespace registry
