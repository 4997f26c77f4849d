// Hive files may be edited by hand (the machine hive is an administrator's): any bytes either
// are refused or give a hive whose written form reads back to the same content.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/registry/Hive.h"

namespace {
bool same(const registry::HiveKey& a, const registry::HiveKey& b) {
    if (a.name != b.name || a.values.size() != b.values.size() || a.subkeys.size() != b.subkeys.size())
        return false;
    for (std::size_t i = 0; i < a.values.size(); ++i)
        if (a.values[i].name != b.values[i].name || a.values[i].type != b.values[i].type || a.values[i].data != b.values[i].data)
            return false;
    for (std::size_t i = 0; i < a.subkeys.size(); ++i)
        if (!same(a.subkeys[i], b.subkeys[i]))
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    registry::HiveKey hive;
    if (!registry::Hive::parse(std::string_view(reinterpret_cast<const char*>(data), size), hive))
        return 0;
    registry::HiveKey again;
    if (!registry::Hive::parse(registry::Hive::text(hive), again) || !same(hive, again))
        std::abort();
    return 0;
}
