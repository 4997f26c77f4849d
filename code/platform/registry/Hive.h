// One hive as a JSON file: HKEY_CURRENT_USER at $XDG_CONFIG_HOME/Alderwyn/registry/HKCU.json,
// HKEY_LOCAL_MACHINE at <first of $XDG_CONFIG_DIRS>/Alderwyn/registry/HKLM.json.
// Readers read the file as it is (writers replace it atomically); every change takes an
// exclusive flock on the hive's folder, re-reads the file, changes it, writes a temporary sibling,
// fsyncs it and renames it into place, so concurrent writers in several processes lose nothing.
//
// File format (UTF-8 JSON; both members optional at every level):
//   {"values": {"<name>": <value>, ...}, "subkeys": {"<name>": {<the same again>}, ...}}
// A value is {"type": "REG_SZ" | "REG_EXPAND_SZ" | "REG_BINARY" | "REG_DWORD" | "REG_MULTI_SZ" |
// "REG_NONE" | <number>, and one of: "data": "<hex bytes>", "text": "<string>" (stored as UTF-16
// with its NUL), "number": <0..4294967295> (4 bytes little-endian), "texts": ["<string>", ...]
// (each with its NUL, then one more)}. The program writes the readable forms when they give back
// the very bytes, else "data". Of two names that differ only in case the first counts.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/registry/RegistryTypes.h"

namespace registry {

struct HiveKey {
    std::u16string name;
    std::vector<Value> values;
    std::vector<HiveKey> subkeys;
};

// Key and value names compare without case (as the registry does) and keep their case.
bool namesEqual(std::u16string_view a, std::u16string_view b);
// Splits "A\B\C" into its names; empty names (doubled or outer backslashes) are dropped.
std::vector<std::u16string> splitKeyPath(std::u16string_view path);

HiveKey* findSubkey(HiveKey& key, std::u16string_view name);
HiveKey* findKey(HiveKey& root, const std::vector<std::u16string>& path);
Value* findValue(HiveKey& key, std::u16string_view name);

class Hive {
public:
    static std::u16string path(RootKey root);
    // The process may change the hive: the nearest folder of its path that exists (the hive's
    // own, or the one its folders would be made in) is writable for it.
    static bool isWritable(RootKey root);

    // The hive's content; a missing file is an empty hive, a file that is not a hive ERROR_BADDB.
    static os::Win32Error read(RootKey root, HiveKey& content);

    // Applies change to the current content under the lock; the file is written only when change
    // succeeds and reports that it changed something. A hive file that is not a hive is never
    // overwritten (ERROR_BADDB).
    using Change = std::function<os::Win32Error(HiveKey& content, bool& changed)>;
    static os::Win32Error update(RootKey root, const Change& change);

    // The file format. parse fails (returns false) on anything that is not a hive: invalid JSON,
    // wrong member types, bad hexadecimal data, nesting deeper than the registry allows.
    static bool parse(std::string_view text, HiveKey& content);
    static std::string text(const HiveKey& content);
};

} // namespace registry
