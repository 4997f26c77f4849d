// Property sets ([MS-OLEPS]): the codec of one property-set stream, reading a property by id, and
// the user-defined property set (the second section of "\005DocumentSummaryInformation") read and
// written by name. Changing a property rewrites only its own section's table and the changed
// value; every other property and section keeps its bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/olestorage/Storage.h"

namespace olestorage {

enum : std::uint16_t {
    VT_EMPTY = 0, VT_NULL = 1, VT_I2 = 2, VT_I4 = 3, VT_BSTR = 8, VT_ERROR = 10, VT_BOOL = 11, VT_I1 = 16,
    VT_UI1 = 17, VT_UI2 = 18, VT_UI4 = 19, VT_I8 = 20, VT_UI8 = 21, VT_INT = 22, VT_UINT = 23, VT_LPSTR = 30,
    VT_LPWSTR = 31, VT_FILETIME = 64, VT_BLOB = 65
};

inline constexpr std::uint32_t PID_DICTIONARY = 0;
inline constexpr std::uint32_t PID_CODEPAGE = 1;
inline constexpr std::uint16_t CP_WINUNICODE = 1200;

extern const Guid FMTID_SummaryInformation;
extern const Guid FMTID_DocSummaryInformation;
extern const Guid FMTID_UserDefinedProperties;

// One property value. 8-bit strings are Windows-1252 text; in a Unicode set they are stored as
// UTF-16 and converted on the way in and out.
struct PropertyValue {
    std::uint16_t type = VT_EMPTY;
    std::string bytes;        // VT_BLOB: the data; VT_LPSTR/VT_BSTR: the text without its NUL
    std::u16string text;      // VT_LPWSTR: the text without its NUL
    std::int64_t integer = 0; // integer types, VT_BOOL, VT_ERROR, VT_FILETIME
    std::string stored;       // as read: the bytes after the 4-byte type field, to the next value

    // The value as a 32-bit integer whatever its type: integers (truncated), otherwise the first
    // four stored bytes (0 when there are fewer).
    std::int32_t int32() const;

    static PropertyValue blob(std::string data);
    static PropertyValue lpstr(std::string text);
    static PropertyValue lpwstr(std::u16string text);
    static PropertyValue i4(std::int32_t value);
};

class PropertySetStream {
public:
    // A new stream without sections.
    PropertySetStream();
    // STG_E_INVALIDHEADER when the bytes are not a well-formed property set stream.
    HRESULT parse(std::string_view bytes);
    std::string serialize() const;

    bool hasSection(const Guid& fmtid) const;
    // Appends a section that holds only its code page.
    void addSection(const Guid& fmtid, std::uint16_t codePage = CP_WINUNICODE);
    // The section stores 8-bit strings (its code page is not 1200).
    bool isAnsi(const Guid& fmtid) const;
    // S_OK, S_FALSE when the section has no such property, STG_E_FILENOTFOUND when there is no
    // such section, STG_E_INVALIDHEADER when the value is damaged.
    HRESULT readById(const Guid& fmtid, std::uint32_t id, PropertyValue& out) const;
    // Names compare without regard to letter case.
    HRESULT readByName(const Guid& fmtid, std::u16string_view name, PropertyValue& out) const;
    // Replaces the value of a named property or adds the name with the lowest unused id from
    // firstNewId on. Types: VT_BLOB, VT_LPSTR, VT_LPWSTR and the integer types.
    HRESULT writeByName(const Guid& fmtid, std::u16string_view name, const PropertyValue& value,
                        std::uint32_t firstNewId = 2);

private:
    struct Property {
        std::uint32_t id;
        std::string stored; // type field, value and padding as in the file
    };
    struct Section {
        Guid fmtid{};
        std::string original;
        bool changed = false;
        bool editable = true; // false when two properties share bytes
        std::vector<Property> properties;
        std::uint16_t codePage = 1252;
        std::vector<std::pair<std::uint32_t, std::u16string>> names;
        std::size_t dictionaryEnd = 0; // end of the dictionary's entries in its stored bytes
    };
    HRESULT parseSection(std::string_view bytes, std::size_t offset, Section& out) const;
    HRESULT parseDictionary(Section& section) const;
    const Section* find(const Guid& fmtid) const;
    static std::string serializeSection(const Section& s);

    std::uint16_t version_ = 0;
    std::uint32_t systemId_ = 0x00020006;
    Guid clsid_{};
    std::vector<Section> sections_;
};

// Name of the stream that holds a property set: "\005SummaryInformation", or
// "\005DocumentSummaryInformation" for the document summary and the user-defined set; empty
// for other sets.
std::u16string propertySetStreamName(const Guid& fmtid);

// Reads one property by id: S_OK, S_FALSE when the set lacks it, STG_E_FILENOTFOUND when the
// storage has no such set, or the error that reading or parsing gave.
HRESULT readPropertyById(Storage& storage, const Guid& fmtid, std::uint32_t id, PropertyValue& out);

class UserDefinedProperties {
public:
    // STG_E_FILENOTFOUND when the storage has no user-defined set. writable asks for a storage
    // that can be written (STG_E_ACCESSDENIED otherwise).
    static HRESULT open(StoragePtr storage, bool writable, std::unique_ptr<UserDefinedProperties>& out);
    // Makes a Unicode user-defined set (and the stream, with an empty document summary section,
    // when it is missing); an existing set is opened instead.
    static HRESULT create(StoragePtr storage, std::unique_ptr<UserDefinedProperties>& out);

    bool isAnsi() const { return set_.isAnsi(FMTID_UserDefinedProperties); }
    HRESULT read(std::u16string_view name, PropertyValue& out) const;
    HRESULT write(std::u16string_view name, const PropertyValue& value);
    // Writes the stream into the storage (the storage itself is committed by its owner).
    HRESULT commit();

private:
    UserDefinedProperties(StoragePtr storage, PropertySetStream set, bool writable)
        : storage_(std::move(storage)), set_(std::move(set)), writable_(writable) {}
    StoragePtr storage_;
    PropertySetStream set_;
    bool writable_;
    bool dirty_ = false;
};

} // namespace olestorage
