// Settings tests run against hive files in a temporary folder: HOME and the XDG folders point
// there. Helpers put raw values into either hive, as a user or an administrator would.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/registry/Key.h"
#include "settings/constants/RegistryNames.h"
#include "settings/profiles/tests/UserFolders.h"

inline const std::u16string kRoot(registryRootPath);
inline const std::u16string kDesktop = kRoot + u"\\Desktop";
inline const std::u16string kOutlook = kRoot + u"\\Outlook";
inline const std::u16string kNotes = kRoot + u"\\Notes";
inline const std::u16string kShell = kRoot + u"\\Shell";

inline std::string bin(std::initializer_list<int> list) {
    std::string s;
    for (int b : list)
        s += static_cast<char>(b);
    return s;
}
inline std::string sz(std::u16string_view text, bool withNul = true) {
    std::string s;
    for (char16_t c : text) {
        s += static_cast<char>(c & 0xFF);
        s += static_cast<char>(c >> 8);
    }
    if (withNul)
        s += std::string(2, '\0');
    return s;
}
inline std::string dw(std::uint32_t v) {
    return bin({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)});
}

// A value as the registry holds it: its type with its bytes, so a value written with the wrong
// type never passes for the right one.
struct RawValue {
    std::uint32_t type = 0;
    std::string data;
    bool operator==(const RawValue&) const = default;
};
inline void PrintTo(const RawValue& v, std::ostream* os) {
    *os << "type " << v.type << ", " << ::testing::PrintToString(v.data);
}
inline RawValue flagValue(bool on) { return {registry::REG_BINARY, bin({on ? 1 : 0})}; }
inline RawValue dwordValue(std::uint32_t v) { return {registry::REG_DWORD, dw(v)}; }
inline RawValue textValue(std::u16string_view text) { return {registry::REG_SZ, sz(text)}; }
inline RawValue listValue(std::initializer_list<std::u16string_view> items) {
    std::string data;
    for (auto item : items)
        data += sz(item);
    return {registry::REG_MULTI_SZ, data + sz(u"")};
}

class RegistryFixture : public UserFoldersTest {
protected:
    static void put(registry::RootKey root, const std::u16string& path, std::u16string_view name, std::uint32_t type,
                    const std::string& data) {
        registry::Key key;
        ASSERT_EQ(registry::Key::createForTest(root, path, key), os::ERROR_SUCCESS_);
        ASSERT_EQ(key.setValue(name, type, data), os::ERROR_SUCCESS_);
    }
    static void user(const std::u16string& path, std::u16string_view name, std::uint32_t type, const std::string& data) {
        put(registry::RootKey::CurrentUser, path, name, type, data);
    }
    static void machine(const std::u16string& path, std::u16string_view name, std::uint32_t type, const std::string& data) {
        put(registry::RootKey::LocalMachine, path, name, type, data);
    }
    static void userKey(const std::u16string& path) {
        registry::Key key;
        ASSERT_EQ(registry::Key::create(path, key), os::ERROR_SUCCESS_);
    }
    // The value stored under the current user; nothing when it is missing.
    static std::optional<RawValue> stored(const std::u16string& path, std::u16string_view name) {
        registry::Key key;
        RawValue value;
        if (registry::Key::open(registry::RootKey::CurrentUser, path, false, key) != os::ERROR_SUCCESS_ ||
            key.queryValue(name, value.type, value.data) != os::ERROR_SUCCESS_)
            return std::nullopt;
        return value;
    }
    std::filesystem::path userHive() const { return configHome() / "Alderwyn/registry/HKCU.json"; }
};
