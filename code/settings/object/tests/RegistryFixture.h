// Settings tests run against hive files in a temporary folder: HOME and the XDG folders point
// there. Helpers put raw values into either hive, as a user or an administrator would.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>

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
    // The raw bytes stored under the current user; nothing when the value is missing.
    static std::optional<std::string> stored(const std::u16string& path, std::u16string_view name) {
        registry::Key key;
        std::uint32_t type;
        std::string data;
        if (registry::Key::open(registry::RootKey::CurrentUser, path, false, key) != os::ERROR_SUCCESS_ ||
            key.queryValue(name, type, data) != os::ERROR_SUCCESS_)
            return std::nullopt;
        return data;
    }
    std::filesystem::path userHive() const { return configHome() / "Alderwyn/registry/HKCU.json"; }
};
