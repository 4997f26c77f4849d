// An open registry key: the stand-in for an HKEY. A key remembers its hive and path; every call
// reads the hive file afresh, so a key sees changes made by other keys and other processes, and
// a key deleted meanwhile answers ERROR_KEY_DELETED. Keys opened with open() read; keys from
// create() also write. HKEY_LOCAL_MACHINE is read-only to the program (createForTest aside).
// A Key may be used from one thread at a time; separate keys may be used concurrently.
#pragma once

#include <string_view>
#include <vector>

#include "platform/registry/RegistryTypes.h"

namespace registry {

class Key {
public:
    Key() = default;

    // RegOpenKeyEx: an existing key, for reading. The 32-bit view flag has no effect.
    static os::Win32Error open(RootKey root, std::u16string_view path, bool view32, Key& key);
    // RegCreateKeyEx under HKEY_CURRENT_USER: opens the key for reading and writing, creating it
    // and its missing parents.
    static os::Win32Error create(std::u16string_view path, Key& key);
    // Tests and the install step only: create() in either hive, HKEY_LOCAL_MACHINE included (an
    // administrator's part).
    static os::Win32Error createForTest(RootKey root, std::u16string_view path, Key& key);

    bool isOpen() const { return open_; }
    void close() { *this = Key(); }

    // The stored type and raw bytes; ERROR_FILE_NOT_FOUND when there is no such value.
    os::Win32Error queryValue(std::u16string_view name, std::uint32_t& type, std::string& data) const;
    // RegSetValueEx: stores the bytes exactly as given. ERROR_ACCESS_DENIED on a read-only key.
    os::Win32Error setValue(std::u16string_view name, std::uint32_t type, std::string_view data) const;
    os::Win32Error deleteValue(std::u16string_view name) const;
    // Values and subkey names in stored order.
    os::Win32Error enumValues(std::vector<Value>& values) const;
    os::Win32Error enumSubkeys(std::vector<std::u16string>& names) const;
    // RegDeleteTree: removes the subkey (a path below this key) with everything below it.
    os::Win32Error deleteTree(std::u16string_view subkeyPath) const;

private:
    static os::Win32Error createIn(RootKey root, std::u16string_view path, Key& key);

    bool open_ = false;
    bool writable_ = false;
    RootKey root_ = RootKey::CurrentUser;
    std::vector<std::u16string> path_;
};

} // namespace registry
