/*
 * Reads string values and subkey names from the registry through objects that start at one of the
 * two hive roots. A root holds no open key: it keeps its RootKey and an empty path, and a read
 * opens it into a scratch key of the reading method. openSubkey opens by the full path below the
 * hive and hands out an object that owns its open key, independent of the one it came from. A
 * missing subkey or value is an ordinary answer, null or nullopt; other failures are thrown as
 * RegistryError with the text of the operation.
 */
#include "TRMAOfficeRibbonAddin/utils/RegistryKey.h"

#include "TRMAOfficeRibbonAddin/utils/RegistryError.h"
#include "platform/registry/ValueBytes.h"

namespace qvutils {

namespace {

// RegEnumKeyEx's name buffer holds 255 characters and the terminator.
constexpr std::size_t kMaxSubkeyName = 255;
constexpr os::Win32Error ERROR_MORE_DATA = 234;
constexpr os::Win32Error ERROR_UNSUPPORTED_TYPE = 1630;

// A root's path is empty, so "A" below it gives "A" without a leading separator, while "B" below
// "A" gives "A\B".
std::u16string joinKeyPath(const std::u16string& key, std::u16string_view subkey) {
    return key.empty() ? std::u16string(subkey) : key + u"\\" + std::u16string(subkey);
}

} // namespace

RegistryKey::RegistryKey(registry::RootKey root, std::u16string path, registry::Key key)
    : root_(root), path_(std::move(path)), key_(std::move(key)) {}

std::unique_ptr<RegistryKey> RegistryKey::currentUser() {
    return std::unique_ptr<RegistryKey>(new RegistryKey(registry::RootKey::CurrentUser, {}, {}));
}

std::unique_ptr<RegistryKey> RegistryKey::localMachine() {
    return std::unique_ptr<RegistryKey>(new RegistryKey(registry::RootKey::LocalMachine, {}, {}));
}

std::unique_ptr<RegistryKey> RegistryKey::openSubkey(std::u16string_view path, bool writable) const {
    const std::u16string full = joinKeyPath(path_, path);
    registry::Key key;
    // The plain open comes first because create would make a missing key: the null return below
    // happens before that, and only a key known to exist is opened again for writing.
    os::Win32Error e = registry::Key::open(root_, full, true, key);
    if (e == os::ERROR_FILE_NOT_FOUND)
        return nullptr;
    if (e == os::ERROR_SUCCESS_ && writable)
        e = root_ == registry::RootKey::CurrentUser ? registry::Key::create(full, key) : os::ERROR_ACCESS_DENIED;
    if (e != os::ERROR_SUCCESS_)
        throw RegistryError("Failed to open key", e);
    return std::unique_ptr<RegistryKey>(new RegistryKey(root_, full, std::move(key)));
}

// The result may refer to scratch, so the caller must keep scratch alive for as long as it uses
// the key.
const registry::Key& RegistryKey::key(registry::Key& scratch, const char* failure) const {
    if (key_.isOpen())
        return key_;
    // A root: the layer opens it by its empty path.
    if (const os::Win32Error e = registry::Key::open(root_, path_, true, scratch); e != os::ERROR_SUCCESS_)
        throw RegistryError(failure, e);
    return scratch;
}

std::optional<std::u16string> RegistryKey::getStringValue(std::u16string_view name) const {
    static constexpr const char* kSizeFailure = "Failed to get size of string value";
    registry::Key scratch;
    std::uint32_t type = registry::REG_NONE;
    std::string data;
    const os::Win32Error e = key(scratch, kSizeFailure).queryValue(name, type, data);
    if (e == os::ERROR_FILE_NOT_FOUND)
        return std::nullopt;
    if (e != os::ERROR_SUCCESS_)
        throw RegistryError(kSizeFailure, e);
    if (type != registry::REG_SZ)
        throw RegistryError(kSizeFailure, ERROR_UNSUPPORTED_TYPE);
    std::u16string text = registry::unitsOf(data);
    // The stored terminator and any padding after it go; a NUL between characters stays.
    while (!text.empty() && text.back() == u'\0')
        text.pop_back();
    return text;
}

std::vector<std::u16string> RegistryKey::getSubkeyNames() const {
    static constexpr const char* kFailure = "Failed to get subkey names";
    registry::Key scratch;
    std::vector<std::u16string> names;
    if (const os::Win32Error e = key(scratch, kFailure).enumSubkeys(names); e != os::ERROR_SUCCESS_)
        throw RegistryError(kFailure, e);
    // One overlong name fails the whole call; no partial list is returned.
    for (const auto& name : names)
        if (name.size() > kMaxSubkeyName)
            throw RegistryError(kFailure, ERROR_MORE_DATA);
    return names;
}

} // namespace qvutils
