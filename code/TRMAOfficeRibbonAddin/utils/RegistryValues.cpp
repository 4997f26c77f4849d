/*
 * Reads and writes registry values in two ways: by hive, key path and value name, opening the key
 * for that one call, or through a key the caller already holds. Reads fetch the raw bytes, drop
 * the type and check the length, for texts and dwords in textOf and dwordOf, so an output is set
 * only once the data has passed. Writes by path go through createKey, which makes a missing key
 * and holds the rule for the machine hive. The readers of an open key can also tell a
 * RegistryErrorSink why they failed.
 */
#include "TRMAOfficeRibbonAddin/utils/RegistryValues.h"

#include <optional>

#include "platform/os/Text.h"
#include "platform/registry/Hive.h"
#include "platform/registry/ValueBytes.h"
#include "utils/TextConversion.h"

namespace {

// RegQueryValueEx into a buffer of this many UTF-16 units (the terminator included).
constexpr std::size_t kTextUnits = 260;
// The terminator counts, so 127 characters fit.
constexpr std::size_t kUserTextUnits = 128;

// The type is fetched but not passed on, so the readers judge a value by its bytes alone: a
// REG_BINARY of four bytes serves as a dword.
os::Win32Error queryData(const registry::Key& key, std::u16string_view valueName, std::string& data) {
    std::uint32_t type = registry::REG_NONE;
    return key.queryValue(valueName, type, data);
}

bool queryValue(registry::RootKey root, std::u16string_view keyPath, std::u16string_view valueName,
                std::string& data) {
    registry::Key key;
    return registry::Key::open(root, keyPath, true, key) == os::ERROR_SUCCESS_ &&
           queryData(key, valueName, data) == os::ERROR_SUCCESS_;
}

// The units up to the first NUL of data read into a buffer of bufferUnits; false when the data,
// or the terminator it lacks, would not fit.
bool textOf(const std::string& data, std::size_t bufferUnits, std::u16string& text) {
    // For 260 units the limit is 520 bytes: 259 characters with a terminator just fit, 260 with
    // one make 522 bytes and fail.
    if (data.size() > bufferUnits * 2)
        return false;
    const std::u16string units = registry::unitsOf(data);
    const bool terminated = !units.empty() && units.back() == u'\0';
    // Without a terminator there must be room for one more unit: for 260 units 518 bytes pass,
    // while 519 or 520 are refused.
    if (!terminated && data.size() >= bufferUnits * 2 - 1)
        return false;
    // Assigned after both checks, so refused data leaves text as it was. When there is no NUL,
    // find gives npos and substr takes all the units.
    text = units.substr(0, units.find(u'\0'));
    return true;
}

bool dwordOf(const std::string& data, std::uint32_t& value) {
    if (data.size() != 4)
        return false;
    value = registry::dwordOf(data);
    return true;
}

// Opens the key for writing, creating it: the machine's only where the process may change it.
os::Win32Error createKey(registry::RootKey root, std::u16string_view keyPath, registry::Key& key) {
    if (root == registry::RootKey::CurrentUser)
        return registry::Key::create(keyPath, key);
    // Asked before the create, so a hive the process may not change answers ERROR_ACCESS_DENIED
    // without an attempt to write.
    if (!registry::Hive::isWritable(root))
        return os::ERROR_ACCESS_DENIED;
    return registry::Key::createForTest(root, keyPath, key);
}

// The key is made before the value is set, so a key created here stays even when setting the value
// fails.
bool setValue(registry::RootKey root, std::u16string_view keyPath, std::u16string_view valueName, std::uint32_t type,
              const std::string& data) {
    registry::Key key;
    return createKey(root, keyPath, key) == os::ERROR_SUCCESS_ &&
           key.setValue(valueName, type, data) == os::ERROR_SUCCESS_;
}

// The value's data, or false with the failure reported when asked.
bool queryReported(const registry::Key& key, std::u16string_view valueName, RegistryErrorSink& sink, bool report,
                   std::string& data) {
    const os::Win32Error e = queryData(key, valueName, data);
    if (e != os::ERROR_SUCCESS_ && report)
        sink.registryFailed(valueName, e);
    return e == os::ERROR_SUCCESS_;
}

// A value read but unusable (wrong size) is reported as the registry reports a short buffer.
bool reportUnusable(std::u16string_view valueName, RegistryErrorSink& sink, bool report) {
    // The answer is false whether or not it reports, so callers can return it directly or use it
    // as the right side of ||.
    if (report)
        sink.registryFailed(valueName, os::ERROR_INVALID_DATA);
    return false;
}

} // namespace

bool readRegistryString(registry::RootKey root, std::u16string_view keyPath, std::u16string_view valueName,
                        std::u16string& text) {
    std::string data;
    return queryValue(root, keyPath, valueName, data) && textOf(data, kTextUnits, text);
}

bool readRegistryBool(registry::RootKey root, std::u16string_view keyPath, std::u16string_view valueName,
                      std::uint8_t& value) {
    std::string data;
    // Four bytes are refused here even when they hold 0 or 1; a flag stored as a dword needs
    // readRegistryDword.
    if (!queryValue(root, keyPath, valueName, data) || data.size() != 1)
        return false;
    value = static_cast<std::uint8_t>(data[0]);
    return true;
}

bool readRegistryDword(registry::RootKey root, std::u16string_view keyPath, std::u16string_view valueName,
                       std::uint32_t& value) {
    std::string data;
    return queryValue(root, keyPath, valueName, data) && dwordOf(data, value);
}

bool readUserDword(std::u16string_view keyPath, std::u16string_view valueName, std::uint32_t& value) {
    return readRegistryDword(registry::RootKey::CurrentUser, keyPath, valueName, value);
}

bool readUserString(std::u16string_view keyPath, std::u16string_view valueName, std::u16string& text) {
    std::string data;
    return queryValue(registry::RootKey::CurrentUser, keyPath, valueName, data) && textOf(data, kUserTextUnits, text);
}

bool writeRegistryBool(registry::RootKey root, std::u16string_view keyPath, std::u16string_view valueName, bool value) {
    return setValue(root, keyPath, valueName, registry::REG_BINARY, std::string(1, value ? '\1' : '\0'));
}

bool writeRegistryDword(registry::RootKey root, std::u16string_view keyPath, std::u16string_view valueName,
                        std::uint32_t value) {
    return setValue(root, keyPath, valueName, registry::REG_DWORD, registry::dwordBytes(value));
}

bool deleteUserValue(std::u16string_view keyPath, std::u16string_view valueName) {
    registry::Key existing, key;  // a missing key is not made for it
    // The && chain depends on this order: the first open proves that the key exists, and create
    // then gives the key that the deletion goes through.
    return registry::Key::open(registry::RootKey::CurrentUser, keyPath, true, existing) == os::ERROR_SUCCESS_ &&
           registry::Key::create(keyPath, key) == os::ERROR_SUCCESS_ && key.deleteValue(valueName) == os::ERROR_SUCCESS_;
}

bool openMachineKey(std::u16string_view keyPath, bool forWriting, MachineKey& key, RegistryErrorSink& sink) {
    const os::Win32Error e = forWriting ? createKey(registry::RootKey::LocalMachine, keyPath, key.key)
                                        : registry::Key::open(registry::RootKey::LocalMachine, keyPath, true, key.key);
    if (e != os::ERROR_SUCCESS_) {
        sink.registryFailed(keyPath, e);
        return false;
    }
    // Set only after success, so after a failed call the flag still tells of the previous open.
    key.writable = forWriting;
    return true;
}

bool readKeyBool(const registry::Key& key, std::u16string_view valueName, RegistryErrorSink& sink, bool report,
                 bool& value, bool* exists) {
    std::string data;
    const os::Win32Error e = queryData(key, valueName, data);
    // With exists given, a missing value returns true and leaves value alone, so the caller must
    // look at *exists before using it. Another query failure sets *exists to false and returns
    // false; data of the wrong length leaves *exists true and returns false. Without exists, a
    // missing value is a failure like the others.
    if (exists) {
        *exists = e == os::ERROR_SUCCESS_;
        if (e == os::ERROR_FILE_NOT_FOUND)
            return true;
    }
    if (e != os::ERROR_SUCCESS_) {
        if (report)
            sink.registryFailed(valueName, e);
        return false;
    }
    std::uint32_t number = 0;
    if (!dwordOf(data, number))
        return reportUnusable(valueName, sink, report);
    value = number != 0;
    return true;
}

bool readKeyDword(const registry::Key& key, std::u16string_view valueName, RegistryErrorSink& sink, bool report,
                  std::uint32_t& value) {
    std::string data;
    if (!queryReported(key, valueName, sink, report, data))
        return false;
    // A failed query was already reported by queryReported and has returned; only a wrong length
    // is left to report here, so one failure reaches the sink once.
    return dwordOf(data, value) || reportUnusable(valueName, sink, report);
}

bool readKeyString(const registry::Key& key, std::u16string_view valueName, RegistryErrorSink& sink, bool report,
                   std::u16string& text) {
    std::string data;
    if (!queryReported(key, valueName, sink, report, data))
        return false;
    return textOf(data, kTextUnits, text) || reportUnusable(valueName, sink, report);
}

bool readKeyString(const registry::Key& key, std::u16string_view valueName, RegistryErrorSink& sink, bool report,
                   std::string& utf8) {
    std::u16string text;
    // The wide reader does the reporting, and utf8 is assigned only after it succeeded.
    if (!readKeyString(key, valueName, sink, report, text))
        return false;
    utf8 = qvutils::toUTF8(text);
    return true;
}

bool writeKeyBool(const registry::Key& key, std::u16string_view valueName, bool value) {
    // One byte, the length readRegistryBool accepts; readKeyBool takes four.
    return key.setValue(valueName, registry::REG_BINARY, std::string(1, value ? '\1' : '\0')) == os::ERROR_SUCCESS_;
}

bool writeKeyString(const registry::Key& key, std::u16string_view valueName, std::u16string_view text) {
    // Four characters become 8 bytes; textOf accepts such unterminated data up to 259 characters.
    return key.setValue(valueName, registry::REG_SZ, qvutils::toUTF16LE(text)) == os::ERROR_SUCCESS_;
}

bool writeKeyString(const registry::Key& key, std::u16string_view valueName, std::string_view utf8) {
    // Text that is not UTF-8 is refused rather than stored as something else.
    const std::optional<std::u16string> text = os::utf8ToUtf16(utf8);
    return text && writeKeyString(key, valueName, std::u16string_view(*text));
}
