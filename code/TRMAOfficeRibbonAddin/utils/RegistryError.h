// A registry call of RegistryKey that failed: one of its fixed texts and the Win32 code.
#pragma once

#include <cstdint>
#include <stdexcept>

namespace qvutils {

class RegistryError : public std::runtime_error {
public:
    RegistryError(const char* message, std::uint32_t code) : std::runtime_error(message), code_(code) {}
    std::uint32_t code() const { return code_; }

private:
    std::uint32_t code_;
};

} // namespace qvutils
