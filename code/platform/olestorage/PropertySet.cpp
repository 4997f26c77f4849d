// The property-set stream codec: header, sections, dictionary and the value types the system
// reads and writes. Every offset and length from the stream is checked against its section.
#include "platform/olestorage/PropertySet.h"

#include <algorithm>
#include <cstring>

#include "platform/olestorage/CompoundFile_p.h"
#include "platform/olestorage/PropertySet_p.h"
#include "platform/os/Text.h"

namespace olestorage {

using detail::le16;
using detail::le32;

const Guid FMTID_SummaryInformation = guidFromString("{F29F85E0-4FF9-1068-AB91-08002B27B3D9}");
const Guid FMTID_DocSummaryInformation = guidFromString("{D5CDD502-2E9C-101B-9397-08002B2CF9AE}");
const Guid FMTID_UserDefinedProperties = guidFromString("{D5CDD505-2E9C-101B-9397-08002B2CF9AE}");

namespace {

const std::uint8_t* u8(std::string_view s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

// Appends the low byte first whatever the machine's byte order: 0x00020006 becomes 06 00 02 00.
void add32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>(v >> (8 * i));
}
void add16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}
void addWide(std::string& out, std::u16string_view text) {
    for (char16_t c : text)
        add16(out, c);
}
void pad4(std::string& out) {
    while (out.size() % 4)
        out += '\0';
}

// Bytes that are not valid UTF-8 are not refused but read as Windows-1252, as are those of every
// code page other than 65001.
std::u16string decodeAnsi(std::string_view bytes, std::uint16_t codePage) {
    if (codePage == 65001)
        if (auto w = os::utf8ToUtf16(bytes))
            return *w;
    if (auto w = os::fromCodePage(bytes, os::CodePage::Ansi1252))
        return *w;
    std::u16string latin; // the few bytes 1252 leaves undefined
    for (char c : bytes)
        latin += static_cast<char16_t>(static_cast<unsigned char>(c));
    return latin;
}

std::string encodeAnsi(std::u16string_view text) { return os::toCodePage(text, os::CodePage::Ansi1252).value_or(""); }

std::u16string cutAtNul(std::u16string s) {
    if (auto z = s.find(u'\0'); z != std::u16string::npos)
        s.resize(z);
    return s;
}

} // namespace

namespace detail {

// Expects the stored bytes of one property, starting at the type field. Each case checks the
// length before it reads, since the bytes may end anywhere; on failure `v` may already hold the
// type and the raw bytes.
HRESULT decodeValue(std::string_view stored, std::uint16_t codePage, PropertyValue& v) {
    if (stored.size() < 4)
        return STG_E_INVALIDHEADER;
    v = PropertyValue{};
    v.type = le16(u8(stored));
    v.stored = std::string(stored.substr(4));
    std::string_view d = stored.substr(4);
    auto need = [&](std::size_t n) { return d.size() >= n; };
    const std::uint8_t* p = u8(d);
    switch (v.type) {
    case VT_EMPTY:
    case VT_NULL:
        return S_OK;
    case VT_I1:
        if (!need(1)) return STG_E_INVALIDHEADER;
        v.integer = static_cast<std::int8_t>(p[0]);
        return S_OK;
    case VT_UI1:
        if (!need(1)) return STG_E_INVALIDHEADER;
        v.integer = p[0];
        return S_OK;
    case VT_I2:
    case VT_BOOL:
        if (!need(2)) return STG_E_INVALIDHEADER;
        // The casts keep the sign: a stored FFFF becomes -1 for VT_I2 and VT_BOOL, while VT_UI2
        // below gives 65535.
        v.integer = static_cast<std::int16_t>(le16(p));
        return S_OK;
    case VT_UI2:
        if (!need(2)) return STG_E_INVALIDHEADER;
        v.integer = le16(p);
        return S_OK;
    case VT_I4:
    case VT_INT:
    case VT_ERROR:
        if (!need(4)) return STG_E_INVALIDHEADER;
        v.integer = static_cast<std::int32_t>(le32(p));
        return S_OK;
    case VT_UI4:
    case VT_UINT:
        if (!need(4)) return STG_E_INVALIDHEADER;
        v.integer = le32(p);
        return S_OK;
    case VT_I8:
    case VT_UI8:
    case VT_FILETIME:
        if (!need(8)) return STG_E_INVALIDHEADER;
        v.integer = static_cast<std::int64_t>(detail::le64(p));
        return S_OK;
    case VT_BLOB: {
        // need(4) must come first, or d.size() - 4 would wrap around. The length is then compared
        // with what is left instead of being added to an offset, which could overflow.
        if (!need(4) || le32(p) > d.size() - 4) return STG_E_INVALIDHEADER;
        v.bytes = std::string(d.substr(4, le32(p)));
        return S_OK;
    }
    case VT_LPSTR:
    case VT_BSTR: {
        // Here the length counts bytes, even in a Unicode set. With 12 bytes in `d`, at most 8 can
        // be text.
        if (!need(4) || le32(p) > d.size() - 4) return STG_E_INVALIDHEADER;
        std::string_view chars = d.substr(4, le32(p));
        if (codePage == CP_WINUNICODE) {
            std::u16string wide;
            // Steps over whole UTF-16 units; an odd last byte is ignored.
            for (std::size_t i = 0; i + 1 < chars.size(); i += 2)
                wide += static_cast<char16_t>(le16(u8(chars) + i));
            v.bytes = encodeAnsi(cutAtNul(std::move(wide)));
        } else {
            // Without a NUL, find gives npos and the minimum keeps the whole text.
            v.bytes = std::string(chars.substr(0, std::min(chars.size(), chars.find('\0'))));
            if (codePage == 65001)
                v.bytes = encodeAnsi(decodeAnsi(v.bytes, codePage));
        }
        return S_OK;
    }
    case VT_LPWSTR: {
        // The length counts UTF-16 units, not bytes, so the limit is halved; doubling the length
        // instead could overflow. With 12 bytes in `d`, at most 4 units fit.
        if (!need(4) || le32(p) > (d.size() - 4) / 2) return STG_E_INVALIDHEADER;
        std::u16string wide;
        for (std::uint32_t i = 0; i < le32(p); ++i)
            wide += static_cast<char16_t>(le16(p + 4 + 2 * i));
        v.text = cutAtNul(std::move(wide));
        return S_OK;
    }
    default:
        return S_OK; // other types: only `stored` and int32()
    }
}

// Builds the form that decodeValue reads: a 4-byte type, the value, and zeros up to a multiple of
// four. It works from the typed fields and ignores `stored`, so a type it does not know is
// refused, VT_BSTR among them.
HRESULT encodeValue(const PropertyValue& v, std::uint16_t codePage, std::string& out) {
    out.clear();
    add32(out, v.type);
    switch (v.type) {
    case VT_I1:
    case VT_UI1:
        out += static_cast<char>(v.integer);
        break;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        add16(out, static_cast<std::uint16_t>(v.integer));
        break;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
        add32(out, static_cast<std::uint32_t>(v.integer));
        break;
    case VT_I8:
    case VT_UI8:
    case VT_FILETIME:
        // Low half first, then the high half. The cast to unsigned makes the shift independent of
        // the sign.
        add32(out, static_cast<std::uint32_t>(v.integer));
        add32(out, static_cast<std::uint32_t>(static_cast<std::uint64_t>(v.integer) >> 32));
        break;
    case VT_BLOB:
        add32(out, static_cast<std::uint32_t>(v.bytes.size()));
        out += v.bytes;
        break;
    case VT_LPSTR:
        if (codePage == CP_WINUNICODE) {
            std::u16string wide = decodeAnsi(v.bytes, 1252);
            // The count is in bytes and includes the NUL: "ab" gives 2 * (2 + 1) = 6. With type
            // and count that makes 14 bytes, padded to 16.
            add32(out, static_cast<std::uint32_t>(2 * (wide.size() + 1)));
            addWide(out, wide);
            add16(out, 0);
        } else {
            std::string bytes = v.bytes;
            if (codePage == 65001)
                bytes = os::utf16ToUtf8(decodeAnsi(v.bytes, 1252)).value_or("");
            add32(out, static_cast<std::uint32_t>(bytes.size() + 1));
            out += bytes;
            out += '\0';
        }
        break;
    case VT_LPWSTR:
        // This count is in UTF-16 units with the NUL, so "ab" gives 3, unlike the byte count of
        // VT_LPSTR.
        add32(out, static_cast<std::uint32_t>(v.text.size() + 1));
        addWide(out, v.text);
        add16(out, 0);
        break;
    default:
        return STG_E_INVALIDPARAMETER;
    }
    pad4(out);
    return S_OK;
}

} // namespace detail

using detail::decodeValue;
using detail::encodeValue;

std::int32_t PropertyValue::int32() const {
    switch (type) {
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_BOOL: case VT_I4: case VT_UI4: case VT_INT:
    case VT_UINT: case VT_ERROR: case VT_I8: case VT_UI8: case VT_FILETIME:
        return static_cast<std::int32_t>(integer);
    default:
        // For a string or blob read from a stream these four bytes are its length field. A value
        // built by blob(), lpstr() or lpwstr() has nothing stored and gives 0.
        return stored.size() >= 4 ? static_cast<std::int32_t>(le32(u8(stored))) : 0;
    }
}

PropertyValue PropertyValue::blob(std::string data) {
    PropertyValue v;
    v.type = VT_BLOB;
    v.bytes = std::move(data);
    return v;
}
PropertyValue PropertyValue::lpstr(std::string text) {
    PropertyValue v;
    v.type = VT_LPSTR;
    v.bytes = std::move(text);
    return v;
}
PropertyValue PropertyValue::lpwstr(std::u16string text) {
    PropertyValue v;
    v.type = VT_LPWSTR;
    v.text = std::move(text);
    return v;
}
PropertyValue PropertyValue::i4(std::int32_t value) {
    PropertyValue v;
    v.type = VT_I4;
    v.integer = value;
    return v;
}

PropertySetStream::PropertySetStream() = default;

// Reads the 28-byte header and then a table of 20-byte entries, each a 16-byte format id and the
// section's offset. It starts by dropping sections from an earlier call.
HRESULT PropertySetStream::parse(std::string_view bytes) {
    sections_.clear();
    const std::uint8_t* p = u8(bytes);
    if (bytes.size() < 28 || le16(p) != 0xFFFE)
        return STG_E_INVALIDHEADER;
    version_ = le16(p + 2);
    systemId_ = le32(p + 4);
    std::memcpy(clsid_.data(), p + 8, 16);
    std::uint32_t count = le32(p + 24);
    // Dividing the room left bounds the count without overflow: a stream of 68 bytes has space for
    // (68 - 28) / 20 = 2 entries.
    if (version_ > 1 || count == 0 || count > (bytes.size() - 28) / 20)
        return STG_E_INVALIDHEADER;
    for (std::uint32_t i = 0; i < count; ++i) {
        Section s;
        std::memcpy(s.fmtid.data(), p + 28 + 20 * i, 16);
        if (HRESULT hr = parseSection(bytes, le32(p + 44 + 20 * i), s); hr != S_OK)
            return hr;
        sections_.push_back(std::move(s));
    }
    return S_OK;
}

// Splits a section into its properties. The table gives only where each value starts, so its end
// is taken from the next higher offset, or the section's end for the last one.
HRESULT PropertySetStream::parseSection(std::string_view bytes, std::size_t offset, Section& s) const {
    if (offset > bytes.size() || bytes.size() - offset < 8)
        return STG_E_INVALIDHEADER;
    const std::uint8_t* p = u8(bytes) + offset;
    std::uint32_t size = le32(p), count = le32(p + 4);
    // Some writers give the last section a size a few bytes past the stream's end although every
    // property lies inside it: the section ends with the stream, and is written back so.
    const bool overruns = size > bytes.size() - offset;
    if (overruns)
        size = static_cast<std::uint32_t>(bytes.size() - offset);
    if (size < 8 || count > (size - 8) / 8)
        return STG_E_INVALIDHEADER;
    s.original = std::string(bytes.substr(offset, size));
    // The copy's own size field is corrected to the shortened size, so that the kept bytes agree
    // with themselves.
    if (overruns)
        for (int i = 0; i < 4; ++i)
            s.original[static_cast<std::size_t>(i)] = static_cast<char>(size >> (8 * i));
    std::vector<std::uint32_t> offsets;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t at = le32(p + 12 + 8 * i);
        // A value may not start inside the table and must have room for four bytes. With two
        // properties in a 40-byte section, offsets from 24 to 36 pass. The count check above keeps
        // 8 + 8 * count from overflowing.
        if (at < 8 + 8 * count || at > size - 4)
            return STG_E_INVALIDHEADER;
        offsets.push_back(at);
    }
    std::vector<std::uint32_t> sorted = offsets;
    std::sort(sorted.begin(), sorted.end());
    s.editable = std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
    for (std::uint32_t i = 0; i < count; ++i) {
        // The values need not follow the table's order. Offsets 24, 40, 32 in a 48-byte section
        // give the ranges 24-32, 40-48 and 32-40. Two properties at the same offset both get the
        // same bytes.
        auto next = std::upper_bound(sorted.begin(), sorted.end(), offsets[i]);
        std::uint32_t end = next == sorted.end() ? size : *next;
        s.properties.push_back({le32(p + 8 + 8 * i), s.original.substr(offsets[i], end - offsets[i])});
    }
    // This must run before parseDictionary, which depends on the code page. The number is read
    // unsigned although its type is VT_I2: 65001 would otherwise come out as -535. Without such a
    // property the default 1252 stays.
    for (const Property& prop : s.properties)
        if (prop.id == PID_CODEPAGE && prop.stored.size() >= 6 && le16(u8(prop.stored)) == VT_I2)
            s.codePage = le16(u8(prop.stored) + 4);
    return parseDictionary(s);
}

// Fills `names` from property 0, whose bytes have no type field: they begin with the number of
// entries. Each entry is an id, a length and the name. A section without a dictionary is valid and
// has no names.
HRESULT PropertySetStream::parseDictionary(Section& s) const {
    auto it = std::find_if(s.properties.begin(), s.properties.end(), [](const Property& p) { return p.id == PID_DICTIONARY; });
    if (it == s.properties.end())
        return S_OK;
    std::string_view d = it->stored;
    if (d.size() < 4)
        return STG_E_INVALIDHEADER;
    const std::uint8_t* p = u8(d);
    std::uint32_t count = le32(p);
    std::size_t at = 4;
    bool unicode = s.codePage == CP_WINUNICODE;
    for (std::uint32_t i = 0; i < count; ++i) {
        // `at` never passes d.size(), so the subtraction cannot wrap. This test also stops a false
        // count soon after the bytes run out.
        if (d.size() - at < 8)
            return STG_E_INVALIDHEADER;
        std::uint32_t id = le32(p + at), length = le32(p + at + 4);
        at += 8;
        // The length counts characters, two bytes each in a Unicode set. Testing the plain length
        // as well covers a 32-bit size_t, where doubling 0x80000001 would wrap to 2 and pass.
        std::size_t bytes = unicode ? 2ull * length : length;
        if (length > d.size() || bytes > d.size() - at)
            return STG_E_INVALIDHEADER;
        std::u16string name;
        if (unicode)
            for (std::uint32_t k = 0; k < length; ++k)
                name += static_cast<char16_t>(le16(p + at + 2 * k));
        else
            name = decodeAnsi(d.substr(at, length), s.codePage);
        at += bytes;
        if (unicode)
            at = std::min(d.size(), (at + 3) & ~std::size_t{3});
        s.names.emplace_back(id, cutAtNul(std::move(name)));
    }
    s.dictionaryEnd = at;
    return S_OK;
}

// Returns the first match. The pointer goes into `sections_`, so it must not be kept across
// addSection or parse.
const PropertySetStream::Section* PropertySetStream::find(const Guid& fmtid) const {
    for (const Section& s : sections_)
        if (s.fmtid == fmtid)
            return &s;
    return nullptr;
}

bool PropertySetStream::hasSection(const Guid& fmtid) const { return find(fmtid) != nullptr; }

bool PropertySetStream::isAnsi(const Guid& fmtid) const {
    const Section* s = find(fmtid);
    return s && s->codePage != CP_WINUNICODE;
}

// Does not look for an existing section with the same id, and find would keep returning the
// earlier one, so callers should test hasSection first. `changed` is set because there are no
// original bytes to fall back on.
void PropertySetStream::addSection(const Guid& fmtid, std::uint16_t codePage) {
    Section s;
    s.fmtid = fmtid;
    s.changed = true;
    s.codePage = codePage;
    PropertyValue cp;
    cp.type = VT_I2;
    cp.integer = codePage;
    std::string stored;
    // The result needs no check, as VT_I2 is always accepted. Code page 1200 is stored as 02 00 00
    // 00 B0 04 00 00.
    encodeValue(cp, codePage, stored);
    s.properties.push_back({PID_CODEPAGE, stored});
    sections_.push_back(std::move(s));
}

HRESULT PropertySetStream::readById(const Guid& fmtid, std::uint32_t id, PropertyValue& out) const {
    const Section* s = find(fmtid);
    if (!s)
        return STG_E_FILENOTFOUND;
    // The dictionary has no type field, so decodeValue would take its entry count for a type.
    if (id == PID_DICTIONARY)
        return STG_E_INVALIDPARAMETER;
    for (const Property& p : s->properties)
        if (p.id == id)
            return decodeValue(p.stored, s->codePage, out);
    return S_FALSE;
}

HRESULT PropertySetStream::readByName(const Guid& fmtid, std::u16string_view name, PropertyValue& out) const {
    const Section* s = find(fmtid);
    if (!s)
        return STG_E_FILENOTFOUND;
    // The name only leads to an id; readById then finds the value, and gives S_FALSE if the
    // dictionary names a property the section lacks. An entry that points to id 0 counts as
    // absent, so the caller does not get STG_E_INVALIDPARAMETER for a name. The first matching
    // name decides.
    for (const auto& [id, known] : s->names)
        if (sameName(known, name))
            return id == PID_DICTIONARY ? S_FALSE : readById(fmtid, id, out);
    return S_FALSE;
}

} // namespace olestorage
