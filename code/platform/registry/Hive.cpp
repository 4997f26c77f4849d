/*
 * Keeps the keys and values of each registry root in a JSON file. Parsing builds a HiveKey tree
 * and refuses the whole text at the first thing that does not fit; writing turns the tree back
 * into text, giving a value a readable form only where that form yields the same bytes again, and
 * hex otherwise. Changes go through Hive::update, which locks the hive's folder, reads the file,
 * lets the callback edit the tree and writes it only if the callback reports a change. Names are
 * compared without regard to case through namesEqual, both in lookups and when the parser drops
 * duplicates.
 */
#include "platform/registry/Hive.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "platform/os/Files.h"
#include "platform/os/Text.h"
#include "platform/registry/ValueBytes.h"

namespace registry {

namespace {

// The registry allows 512 levels of keys.
constexpr int maxKeyDepth = 512;
// The limit Hive::read passes to readWholeFile: 64 MiB.
constexpr std::int64_t maxHiveFileSize = 64 * 1024 * 1024;

// Simple case folding of the letters that have one: ASCII, Latin-1, Greek and Cyrillic.
char16_t upcase(char16_t c) {
    // Each range lies a fixed distance from its capitals. 0xF7 is the division sign, not a letter,
    // and 0x3C2, the final sigma, has no capital 0x20 below it. The Cyrillic letters from 0x450
    // have theirs 0x50 below: 0x451 becomes 0x401.
    if (c >= u'a' && c <= u'z')
        return static_cast<char16_t>(c - 0x20);
    if (c < 0x80)
        return c;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) || (c >= 0x430 && c <= 0x44F))
        return static_cast<char16_t>(c - 0x20);
    if (c >= 0x450 && c <= 0x45F)
        return static_cast<char16_t>(c - 0x50);
    return c;
}

// Used in both directions, by parseType and writeValue, so a type added here is read and written
// by name. Types not listed are written as plain numbers, which parseType accepts too.
const struct {
    std::uint32_t type;
    const char* name;
} typeNames[] = {{REG_NONE, "REG_NONE"},     {REG_SZ, "REG_SZ"},       {REG_EXPAND_SZ, "REG_EXPAND_SZ"},
                 {REG_BINARY, "REG_BINARY"}, {REG_DWORD, "REG_DWORD"}, {REG_MULTI_SZ, "REG_MULTI_SZ"}};

// --- raw bytes and their readable forms ----------------------------------------------------------

bool fromHex(std::string_view hex, std::string& bytes) {
    // Two digits make one byte: "1f" gives 1 * 16 + 15 = 31. An empty string is valid and gives no
    // bytes. After a bad digit bytes holds what came before it, so the result counts only when
    // true is returned.
    if (hex.size() % 2 != 0)
        return false;
    auto digit = [](char c) { return os::hexDigitValue(static_cast<unsigned char>(c)); };
    bytes.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        bytes += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

std::string toHex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    // Going through unsigned char keeps the shift from seeing a negative number, which would index
    // outside digits for bytes from 0x80 up.
    for (unsigned char b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 0xF];
    }
    return hex;
}

// --- parsing ----------------------------------------------------------------------------------

using Json = rapidjson::Value;

// Takes the length from the JSON string, so an embedded NUL does not cut the name short. Text that
// cannot be converted leaves out unchanged.
bool jsonName(const Json& s, std::u16string& out) {
    auto text = os::utf8ToUtf16(std::string_view(s.GetString(), s.GetStringLength()));
    if (!text)
        return false;
    out = std::move(*text);
    return true;
}

bool parseType(const Json& v, std::uint32_t& type) {
    if (v.IsUint()) {
        type = v.GetUint();
        return true;
    }
    if (!v.IsString())
        return false;
    for (const auto& t : typeNames)
        if (std::string_view(t.name) == std::string_view(v.GetString(), v.GetStringLength())) {
            type = t.type;
            return true;
        }
    return false;
}

// Accepts the type and then the first of data, text, number and texts that is present; a later one
// is ignored. The form is not matched against the type, so a number under REG_BINARY simply gives
// the bytes dwordBytes makes. With none of the four the value is valid and empty.
bool parseValue(const Json& json, Value& value) {
    if (!json.IsObject())
        return false;
    auto type = json.FindMember("type");
    if (type == json.MemberEnd() || !parseType(type->value, value.type))
        return false;
    value.data.clear();
    if (auto data = json.FindMember("data"); data != json.MemberEnd()) {
        return data->value.IsString() &&
               fromHex(std::string_view(data->value.GetString(), data->value.GetStringLength()), value.data);
    }
    if (auto text = json.FindMember("text"); text != json.MemberEnd()) {
        std::u16string t;
        if (!text->value.IsString() || !jsonName(text->value, t))
            return false;
        value.data = szBytes(t);
        return true;
    }
    if (auto number = json.FindMember("number"); number != json.MemberEnd()) {
        if (!number->value.IsUint())
            return false;
        value.data = dwordBytes(number->value.GetUint());
        return true;
    }
    if (auto texts = json.FindMember("texts"); texts != json.MemberEnd()) {
        if (!texts->value.IsArray())
            return false;
        std::vector<std::u16string> list;
        for (const auto& item : texts->value.GetArray()) {
            std::u16string t;
            if (!item.IsString() || !jsonName(item, t))
                return false;
            list.push_back(std::move(t));
        }
        value.data = multiSzBytes(list);
    }
    return true;
}

bool parseKey(const Json& json, HiveKey& key, int depth) {
    // The root is at depth 0, so up to 512 levels of keys fit below it. The check also bounds the
    // recursion of this function.
    if (!json.IsObject() || depth > maxKeyDepth)
        return false;
    if (auto values = json.FindMember("values"); values != json.MemberEnd()) {
        if (!values->value.IsObject())
            return false;
        for (const auto& member : values->value.GetObject()) {
            Value value;
            if (!jsonName(member.name, value.name) || !parseValue(member.value, value))
                return false;
            // The lookup ignores case, so "Foo" followed by "foo" keeps only "Foo". A duplicate is
            // still parsed first, so a malformed one makes the whole file invalid.
            if (!findValue(key, value.name))  // a name given twice: the first counts
                key.values.push_back(std::move(value));
        }
    }
    if (auto subkeys = json.FindMember("subkeys"); subkeys != json.MemberEnd()) {
        if (!subkeys->value.IsObject())
            return false;
        for (const auto& member : subkeys->value.GetObject()) {
            HiveKey sub;
            // An empty name, or one with a backslash, could never be reached through splitKeyPath,
            // which splits at backslashes and drops empty parts.
            if (!jsonName(member.name, sub.name) || sub.name.empty() ||
                sub.name.find(u'\\') != std::u16string::npos || !parseKey(member.value, sub, depth + 1))
                return false;
            if (!findSubkey(key, sub.name))
                key.subkeys.push_back(std::move(sub));
        }
    }
    return true;
}

// --- writing ----------------------------------------------------------------------------------

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

void writeName(Writer& w, std::u16string_view name) {
    // Names were checked for convertibility before they entered the hive.
    const std::string utf8 = os::utf16ToUtf8(name).value_or(std::string());
    w.Key(utf8.data(), static_cast<rapidjson::SizeType>(utf8.size()));
}

void writeString(Writer& w, std::u16string_view text) {
    const std::string utf8 = os::utf16ToUtf8(text).value_or(std::string());
    w.String(utf8.data(), static_cast<rapidjson::SizeType>(utf8.size()));
}

// Splits REG_SZ / REG_MULTI_SZ bytes into texts when the readable form gives back the very bytes.
bool asTexts(const Value& v, std::vector<std::u16string>& texts) {
    // Texts are cut at each NUL. Whatever follows the last NUL is in no text, so the comparison
    // with the original bytes below fails and the value is written as hex. An unterminated REG_SZ
    // gives no text at all and ends the same way.
    const std::u16string units = unitsOf(v.data);
    std::u16string current;
    for (char16_t u : units) {
        if (u == 0) {
            texts.push_back(current);
            current.clear();
        } else {
            current += u;
        }
    }
    // Text without a UTF-8 form, such as a lone surrogate, cannot stand in the JSON file and so
    // stays hex.
    for (const auto& t : texts)
        if (!os::utf16ToUtf8(t))
            return false;
    if (v.type == REG_SZ || v.type == REG_EXPAND_SZ)
        return texts.size() == 1 && szBytes(texts[0]) == v.data;
    // The units of "A", "B" end in two NULs and split into "A", "B" and an empty text, which is
    // the list's end mark. Any other empty text would itself end the list, so such data is left to
    // hex.
    if (texts.empty() || !texts.back().empty())
        return false;
    texts.pop_back();  // the closing NUL
    for (const auto& t : texts)
        if (t.empty())
            return false;
    return multiSzBytes(texts) == v.data;
}

void writeValue(Writer& w, const Value& v) {
    w.StartObject();
    w.Key("type");
    bool named = false;
    for (const auto& t : typeNames)
        if (t.type == v.type) {
            w.String(t.name);
            named = true;
        }
    if (!named)
        w.Uint(v.type);
    std::vector<std::u16string> texts;
    // A REG_DWORD that is not 4 bytes long has no number to show and falls through to hex, keeping
    // its bytes.
    if (v.type == REG_DWORD && v.data.size() == 4) {
        w.Key("number");
        w.Uint(dwordOf(v.data));
    } else if ((v.type == REG_SZ || v.type == REG_EXPAND_SZ) && asTexts(v, texts)) {
        w.Key("text");
        writeString(w, texts[0]);
    } else if (v.type == REG_MULTI_SZ && asTexts(v, texts)) {
        w.Key("texts");
        w.StartArray();
        for (const auto& t : texts)
            writeString(w, t);
        w.EndArray();
    } else {
        w.Key("data");
        const std::string hex = toHex(v.data);
        w.String(hex.data(), static_cast<rapidjson::SizeType>(hex.size()));
    }
    w.EndObject();
}

void writeKey(Writer& w, const HiveKey& key) {
    w.StartObject();
    // Empty lists are left out, and parseKey takes a missing member as an empty one, so a key with
    // nothing in it is just {}.
    if (!key.values.empty()) {
        w.Key("values");
        w.StartObject();
        for (const auto& v : key.values) {
            writeName(w, v.name);
            writeValue(w, v);
        }
        w.EndObject();
    }
    if (!key.subkeys.empty()) {
        w.Key("subkeys");
        w.StartObject();
        for (const auto& sub : key.subkeys) {
            writeName(w, sub.name);
            writeKey(w, sub);
        }
        w.EndObject();
    }
    w.EndObject();
}

// An exclusive flock on the hive's folder (made first when missing), held for the life of the
// object. Locking the folder leaves no lock file behind: none to remove while others may hold it,
// none for an install to ship.
class HiveLock {
public:
    explicit HiveLock(const std::u16string& hivePath) {
        const std::u16string folder = hivePath.substr(0, hivePath.find_last_of(u'/'));
        if ((error_ = os::createDirectories(folder)) != os::ERROR_SUCCESS_)
            return;
        const std::string native = os::nativePath(folder);
        // O_CLOEXEC matters for the lock: a flock belongs to the open file, so a program started
        // meanwhile would inherit the descriptor and keep the lock held.
        fd_ = native.empty() ? -1 : ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) {
            error_ = native.empty() ? os::ERROR_INVALID_NAME : os::win32FromErrno(errno);
            return;
        }
        // Waits until the lock is free. A signal can interrupt the wait, which is no failure, so
        // it starts again.
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                error_ = os::win32FromErrno(errno);
                return;
            }
        }
    }
    ~HiveLock() {
        if (fd_ >= 0)
            ::close(fd_);  // releases the lock
    }
    // A copy would close the same descriptor a second time and release the lock too early.
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;
    os::Win32Error error() const { return error_; }

private:
    int fd_ = -1;
    os::Win32Error error_ = os::ERROR_SUCCESS_;
};

} // namespace

bool namesEqual(std::u16string_view a, std::u16string_view b) {
    // upcase maps one unit to one unit, so names of different length can never be equal.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && upcase(a[i]) != upcase(b[i]))
            return false;
    return true;
}

std::vector<std::u16string> splitKeyPath(std::u16string_view path) {
    std::vector<std::u16string> names;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find(u'\\', start), path.size());
        if (end > start)
            names.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// The pointer leads into key.subkeys itself, so edits through it change the tree, and it lasts no
// longer than that element.
HiveKey* findSubkey(HiveKey& key, std::u16string_view name) {
    for (auto& sub : key.subkeys)
        if (namesEqual(sub.name, name))
            return &sub;
    return nullptr;
}

HiveKey* findKey(HiveKey& root, const std::vector<std::u16string>& path) {
    HiveKey* key = &root;
    for (const auto& name : path)
        if (!(key = findSubkey(*key, name)))
            return nullptr;
    return key;
}

Value* findValue(HiveKey& key, std::u16string_view name) {
    for (auto& v : key.values)
        if (namesEqual(v.name, name))
            return &v;
    return nullptr;
}

std::u16string Hive::path(RootKey root) {
    const std::u16string base = root == RootKey::CurrentUser ? os::appDataFolder() : os::machineConfigFolder();
    return base + (root == RootKey::CurrentUser ? u"/Alderwyn/registry/HKCU.json" : u"/Alderwyn/registry/HKLM.json");
}

bool Hive::isWritable(RootKey root) {
    std::u16string folder = path(root);
    // Looks for the nearest folder above the file that exists, because update creates the missing
    // ones below it.
    do {
        folder.resize(folder.find_last_of(u'/') == std::u16string::npos ? 0 : folder.find_last_of(u'/'));
    } while (!folder.empty() && !os::isDirectory(folder));
    return !folder.empty() && os::isWritableByUser(folder);
}

bool Hive::parse(std::string_view text, HiveKey& content) {
    content = HiveKey();
    rapidjson::Document document;
    // Iterative: deep nesting in a damaged file cannot exhaust the stack.
    document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    // On failure content is emptied, so a caller never sees a half-parsed tree.
    if (document.HasParseError() || !parseKey(document, content, 0)) {
        content = HiveKey();
        return false;
    }
    return true;
}

std::string Hive::text(const HiveKey& content) {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.SetIndent(' ', 4);
    writeKey(w, content);
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

os::Win32Error Hive::read(RootKey root, HiveKey& content) {
    content = HiveKey();
    std::string text;
    const std::u16string file = path(root);
    if (const os::Win32Error e = os::readWholeFile(file, text, maxHiveFileSize); e != os::ERROR_SUCCESS_)
        return (e == os::ERROR_FILE_NOT_FOUND || e == os::ERROR_PATH_NOT_FOUND) ? os::ERROR_SUCCESS_ : e;
    return parse(text, content) ? os::ERROR_SUCCESS_ : ERROR_BADDB;
}

// The callback must not update the same root: the inner call would open the folder anew and wait
// forever for the lock the outer one holds.
os::Win32Error Hive::update(RootKey root, const Change& change) {
    const std::u16string file = path(root);
    // Taken before the read and held past the write, so two updates cannot both start from the
    // same content and lose one's changes.
    HiveLock lock(file);
    if (lock.error() != os::ERROR_SUCCESS_)
        return lock.error();
    HiveKey content;
    // A file that cannot be read or parsed ends the update here, so it is not replaced by an
    // almost empty one.
    if (const os::Win32Error e = read(root, content); e != os::ERROR_SUCCESS_)
        return e;
    bool changed = false;
    if (const os::Win32Error e = change(content, changed); e != os::ERROR_SUCCESS_ || !changed)
        return e;
    return os::writeFileAtomically(file, text(content));
}

} // namespace registry
