#include "settings/object/Registry.h"

#include "platform/registry/Key.h"
#include "settings/constants/RegistryNames.h"

namespace {

// The value read into a zeroed 4-byte buffer must be the number 1: a one-byte 01, a DWORD 1 and
// so on are set; a value longer than four bytes does not fit and counts as not set.
bool flagTest(const registry::Key& key, std::u16string_view name) {
    std::uint32_t type = 0;
    std::string data;
    if (key.queryValue(name, type, data) != os::ERROR_SUCCESS_ || data.size() > 4)
        return false;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < data.size(); ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[i])) << (8 * i);
    return value == 1;
}

} // namespace

Registry::Registry() {
    for (auto root : {registry::RootKey::LocalMachine, registry::RootKey::CurrentUser}) {
        registry::Key key;
        if (registry::Key::open(root, registryRootPath, false, key) != os::ERROR_SUCCESS_)
            continue;
        skipNewVersionTest = flagTest(key, regFlagSkipNewVersionTest);
        disableWarningWhenAddingSubfolders = flagTest(key, regFlagDisableWarningWhenAddingSubfolders);
    }
}
