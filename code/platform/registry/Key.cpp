/*
 * Carries out key operations on a hive tree that is loaded anew for each call; an open Key holds
 * no tree, just its root, its split path and two flags. Lookups run on a local copy from
 * Hive::read. Changes are lambdas given to Hive::update, which find the key again in the current
 * content and set changed when there is something to write. open() and createIn() fill a Key, and
 * the other operations refuse one whose open_ is false.
 */
#include "platform/registry/Key.h"

#include "platform/os/Text.h"
#include "platform/registry/Hive.h"

namespace registry {

namespace {

// The hive file is UTF-8 JSON, so a name that utf16ToUtf8 cannot convert has no form in which it
// could be stored.
bool storable(std::u16string_view name) { return os::utf16ToUtf8(name).has_value(); }

} // namespace

os::Win32Error Key::open(RootKey root, std::u16string_view path, bool /*view32*/, Key& key) {
    // Closing first leaves key closed on each failure below and drops a writable_ flag from an
    // earlier use.
    key.close();
    HiveKey content;
    const auto names = splitKeyPath(path);
    // A damaged hive looks like a missing key here, while createIn passes ERROR_BADDB on to its
    // caller.
    if (const os::Win32Error e = Hive::read(root, content); e != os::ERROR_SUCCESS_)
        return e == ERROR_BADDB ? os::ERROR_FILE_NOT_FOUND : e;
    if (!findKey(content, names))
        return os::ERROR_FILE_NOT_FOUND;
    // writable_ stays false after close(), which is what makes this key read-only.
    key.open_ = true;
    key.root_ = root;
    key.path_ = names;
    return os::ERROR_SUCCESS_;
}

os::Win32Error Key::create(std::u16string_view path, Key& key) { return createIn(RootKey::CurrentUser, path, key); }

os::Win32Error Key::createForTest(RootKey root, std::u16string_view path, Key& key) { return createIn(root, path, key); }

os::Win32Error Key::createIn(RootKey root, std::u16string_view path, Key& key) {
    key.close();
    const auto names = splitKeyPath(path);
    // The whole path is checked before the hive is touched, so a bad last name leaves no new
    // parents behind. The limit counts UTF-16 units: 255 pass, 256 do not.
    for (const auto& name : names)
        if (!storable(name) || name.size() > 255)
            return os::ERROR_INVALID_PARAMETER;
    const os::Win32Error e = Hive::update(root, [&](HiveKey& content, bool& changed) {
        HiveKey* at = &content;
        for (const auto& name : names) {
            HiveKey* next = findSubkey(*at, name);
            if (!next) {
                // Growing the vector may move its elements, so next is taken from it afterwards.
                // at stays valid because it owns the vector and is not inside it. With only A
                // present, "A\B\C" adds B to A, then C to the new B.
                at->subkeys.push_back(HiveKey{name, {}, {}});
                next = &at->subkeys.back();
                // When all names exist this is not reached, and the hive file is not rewritten.
                changed = true;
            }
            at = next;
        }
        return os::ERROR_SUCCESS_;
    });
    if (e != os::ERROR_SUCCESS_)
        return e;
    key.open_ = true;
    key.writable_ = true;
    key.root_ = root;
    key.path_ = names;
    return os::ERROR_SUCCESS_;
}

// type and data are assigned only on success; after an error they hold what the caller had in
// them.
os::Win32Error Key::queryValue(std::u16string_view name, std::uint32_t& type, std::string& data) const {
    if (!open_)
        return os::ERROR_INVALID_HANDLE;
    HiveKey content;
    if (const os::Win32Error e = Hive::read(root_, content); e != os::ERROR_SUCCESS_)
        return e;
    HiveKey* key = findKey(content, path_);
    // Only the path is remembered, so a key deleted and then created again under the same path is
    // found again.
    if (!key)
        return ERROR_KEY_DELETED;
    const Value* value = findValue(*key, name);
    if (!value)
        return os::ERROR_FILE_NOT_FOUND;
    type = value->type;
    data = value->data;
    return os::ERROR_SUCCESS_;
}

os::Win32Error Key::setValue(std::u16string_view name, std::uint32_t type, std::string_view data) const {
    if (!open_)
        return os::ERROR_INVALID_HANDLE;
    if (!writable_)
        return os::ERROR_ACCESS_DENIED;
    if (!storable(name))
        return os::ERROR_INVALID_PARAMETER;
    // The key is looked up inside the change, under the lock; one deleted since it was opened
    // gives an error and is not brought back.
    return Hive::update(root_, [&](HiveKey& content, bool& changed) {
        HiveKey* key = findKey(content, path_);
        if (!key)
            return ERROR_KEY_DELETED;
        if (Value* value = findValue(*key, name)) {
            value->type = type;  // the stored name keeps its case
            value->data.assign(data);
        } else {
            key->values.push_back(Value{std::u16string(name), type, std::string(data)});
        }
        changed = true;
        return os::ERROR_SUCCESS_;
    });
}

os::Win32Error Key::deleteValue(std::u16string_view name) const {
    if (!open_)
        return os::ERROR_INVALID_HANDLE;
    if (!writable_)
        return os::ERROR_ACCESS_DENIED;
    return Hive::update(root_, [&](HiveKey& content, bool& changed) {
        HiveKey* key = findKey(content, path_);
        if (!key)
            return ERROR_KEY_DELETED;
        for (auto it = key->values.begin(); it != key->values.end(); ++it)
            if (namesEqual(it->name, name)) {
                // erase invalidates the iterator, so the loop must be left at once.
                key->values.erase(it);
                changed = true;
                return os::ERROR_SUCCESS_;
            }
        return os::ERROR_FILE_NOT_FOUND;
    });
}

os::Win32Error Key::enumValues(std::vector<Value>& values) const {
    values.clear();
    if (!open_)
        return os::ERROR_INVALID_HANDLE;
    HiveKey content;
    if (const os::Win32Error e = Hive::read(root_, content); e != os::ERROR_SUCCESS_)
        return e;
    HiveKey* key = findKey(content, path_);
    if (!key)
        return ERROR_KEY_DELETED;
    values = key->values;
    return os::ERROR_SUCCESS_;
}

os::Win32Error Key::enumSubkeys(std::vector<std::u16string>& names) const {
    names.clear();
    if (!open_)
        return os::ERROR_INVALID_HANDLE;
    HiveKey content;
    if (const os::Win32Error e = Hive::read(root_, content); e != os::ERROR_SUCCESS_)
        return e;
    HiveKey* key = findKey(content, path_);
    if (!key)
        return ERROR_KEY_DELETED;
    for (const auto& sub : key->subkeys)
        names.push_back(sub.name);
    return os::ERROR_SUCCESS_;
}

os::Win32Error Key::deleteTree(std::u16string_view subkeyPath) const {
    if (!open_)
        return os::ERROR_INVALID_HANDLE;
    if (!writable_)
        return os::ERROR_ACCESS_DENIED;
    const auto names = splitKeyPath(subkeyPath);
    if (names.empty())
        return os::ERROR_INVALID_PARAMETER;  // a key does not delete itself here
    return Hive::update(root_, [&](HiveKey& content, bool& changed) {
        HiveKey* key = findKey(content, path_);
        if (!key)
            return ERROR_KEY_DELETED;
        // For "A\B" the parent path is "A" and the name to remove is "B". A single name leaves an
        // empty path, which stands for this key itself.
        HiveKey* parent = findKey(*key, std::vector<std::u16string>(names.begin(), names.end() - 1));
        if (!parent)
            return os::ERROR_FILE_NOT_FOUND;
        for (auto it = parent->subkeys.begin(); it != parent->subkeys.end(); ++it)
            if (namesEqual(it->name, names.back())) {
                // A HiveKey owns its values and subkeys, so erasing the one element removes the
                // whole branch.
                parent->subkeys.erase(it);
                changed = true;
                return os::ERROR_SUCCESS_;
            }
        return os::ERROR_FILE_NOT_FOUND;
    });
}

} // namespace registry
