// An open registry key for readers that treat every failure but a missing key or value as an
// error: such failures throw RegistryError with one of the texts "Failed to open key", "Failed to
// get size of string value", "Failed to get string value" and "Failed to get subkey names".
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/Key.h"

namespace qvutils {

class RegistryKey {
public:
    // The hive roots themselves.
    static std::unique_ptr<RegistryKey> currentUser();
    static std::unique_ptr<RegistryKey> localMachine();

    // The subkey below this key; null when it does not exist. writable opens it for writing
    // (under HKEY_CURRENT_USER only; the machine hive is read-only to the add-in).
    std::unique_ptr<RegistryKey> openSubkey(std::u16string_view path, bool writable = false) const;
    // A REG_SZ value without its trailing NULs; nothing when there is no such value. A value of
    // another type throws.
    std::optional<std::u16string> getStringValue(std::u16string_view name) const;
    // The names of the subkeys in the registry's order; a name of 256 or more characters throws.
    std::vector<std::u16string> getSubkeyNames() const;

private:
    RegistryKey(registry::RootKey root, std::u16string path, registry::Key key);
    // The open key, or for a root the root opened into scratch; failure throws with the text.
    const registry::Key& key(registry::Key& scratch, const char* failure) const;

    registry::RootKey root_;
    std::u16string path_;  // below the root, "\"-separated; empty for the root itself
    registry::Key key_;    // closed for a root: the roots are reached through their path
};

} // namespace qvutils
