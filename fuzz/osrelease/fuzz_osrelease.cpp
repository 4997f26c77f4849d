// The system's os-release text, read for the error report's system name.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "utils/OSVersion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qvutils::OSVersion::parseOsRelease(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
