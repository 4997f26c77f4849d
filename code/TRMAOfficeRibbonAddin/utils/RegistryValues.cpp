#include "TRMAOfficeRibbonAddin/utils/RegistryValues.h"

#include "platform/registry/Key.h"
#include "platform/registry/ValueBytes.h"

namespace {

// RegQueryValueEx into a buffer of 260 UTF-16 units.
constexpr std::size_t kTextBufferBytes = 520;

bool queryValue(registry::RootKey root, std::u16string_view keyPath, std::u16string_view valueName,
                std::string& data) {
    registry::Key key;
    if (registry::Key::open(root, keyPath, true, key) != os::ERROR_SUCCESS_)
        return false;
    std::uint32_t type = registry::REG_NONE;
    return key.queryValue(valueName, type, data) == os::ERROR_SUCCESS_;
}

} // namespace

bool readRegistryString(registry::RootKey root, std::u16string_view keyPath, std::u16string_view valueName,
                        std::u16string& text) {
    std::string data;
    if (!queryValue(root, keyPath, valueName, data) || data.size() > kTextBufferBytes)
        return false;
    std::u16string units = registry::unitsOf(data);
    const bool terminated = !units.empty() && units.back() == u'\0';
    // A full buffer leaves no room for the terminator the data lacks.
    if (!terminated && data.size() >= kTextBufferBytes - 1)
        return false;
    text = units.substr(0, units.find(u'\0'));
    return true;
}

bool readRegistryBool(registry::RootKey root, std::u16string_view keyPath, std::u16string_view valueName,
                      std::uint8_t& value) {
    std::string data;
    if (!queryValue(root, keyPath, valueName, data) || data.size() != 1)
        return false;
    value = static_cast<std::uint8_t>(data[0]);
    return true;
}
