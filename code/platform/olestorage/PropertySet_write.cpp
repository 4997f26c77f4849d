// Changing and writing property-set streams: named values, the dictionary, and the layout of
// sections and their property tables.
#include "platform/olestorage/PropertySet.h"

#include <algorithm>
#include <set>

#include "platform/olestorage/CompoundFile_p.h"
#include "platform/olestorage/PropertySet_p.h"
#include "platform/os/Text.h"

namespace olestorage {

namespace {

// Appends the low byte first whatever the host's byte order: 0x12345678 becomes 78 56 34 12.
void add32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>(v >> (8 * i));
}
// Pads by the string's own length, so the string must itself begin at a multiple of 4 in the final
// stream. A length of 5 grows to 8, and 8 stays.
void pad4(std::string& out) {
    while (out.size() % 4)
        out += '\0';
}

// Builds one id, length and name record. In the Unicode code page the length counts 16-bit units
// and the record is padded: "ab" takes 4 + 4 + 6 = 14 bytes, padded to 16. In other code pages it
// counts bytes and there is no padding: "ab" takes 4 + 4 + 3 = 11. Both lengths include the
// terminator but not the padding.
std::string dictionaryEntry(std::uint32_t id, std::u16string_view name, std::uint16_t codePage) {
    bool unicode = codePage == CP_WINUNICODE;
    std::string e;
    add32(e, id);
    if (unicode) {
        add32(e, static_cast<std::uint32_t>(name.size() + 1));
        for (char16_t c : name) {
            e += static_cast<char>(c & 0xFF);
            e += static_cast<char>(c >> 8);
        }
        e.append(2, '\0');
        pad4(e);
    } else {
        std::string bytes = codePage == 65001 ? os::utf16ToUtf8(name).value_or("")
                                              : os::toCodePage(name, os::CodePage::Ansi1252).value_or("");
        add32(e, static_cast<std::uint32_t>(bytes.size() + 1));
        e += bytes;
        e += '\0';
    }
    return e;
}

} // namespace

// Sets a named value, reusing the id of a known name or else choosing a new id and extending the
// dictionary. Every error return comes before the first change to the section, so a failed call
// leaves it as it was.
HRESULT PropertySetStream::writeByName(const Guid& fmtid, std::u16string_view name, const PropertyValue& value,
                                       std::uint32_t firstNewId) {
    Section* s = nullptr;
    for (Section& candidate : sections_)
        if (candidate.fmtid == fmtid) {
            s = &candidate; // the first one, as the readers take it
            break;
        }
    if (!s)
        return STG_E_FILENOTFOUND;
    if (!s->editable)
        return STG_E_INVALIDHEADER;
    if (name.empty() || name.size() > 255)
        return STG_E_INVALIDPARAMETER;
    std::string stored;
    if (HRESULT hr = detail::encodeValue(value, s->codePage, stored); hr != S_OK)
        return hr;

    std::uint32_t id = 0;
    bool named = false;
    // An entry that names the dictionary's own id is passed over; using it would overwrite the
    // dictionary with the value.
    for (const auto& [knownId, known] : s->names)
        if (sameName(known, name) && knownId != PID_DICTIONARY) {
            id = knownId;
            named = true;
            break;
        }
    if (!named) {
        // Both lists count, since a property may lack a name and a name may lack a property. With
        // properties 0, 1 and 2 and names for 2 and 3, the first free id from 2 is 4.
        std::set<std::uint32_t> used;
        for (const Property& p : s->properties)
            used.insert(p.id);
        for (const auto& entry : s->names)
            used.insert(entry.first);
        id = std::max<std::uint32_t>(firstNewId, 2);
        while (used.count(id))
            ++id;
        if (id >= 0x80000000u)
            return STG_E_INVALIDPARAMETER;
        // New names go after the existing entries, which keep their bytes.
        std::string entry = dictionaryEntry(id, name, s->codePage);
        auto dict = std::find_if(s->properties.begin(), s->properties.end(), [](const Property& p) { return p.id == PID_DICTIONARY; });
        if (dict == s->properties.end()) {
            std::string d;
            add32(d, 1);
            d += entry;
            pad4(d);
            // The insertion invalidates iterators into properties, so the value's own property is
            // looked up only after this.
            s->properties.insert(s->properties.begin(), {PID_DICTIONARY, d});
            // Marks the end of the entries without the padding, where the next entry must start.
            // An 11-byte entry gives 15, while the stored bytes are padded to 16.
            s->dictionaryEnd = 4 + entry.size();
        } else {
            std::string d;
            add32(d, static_cast<std::uint32_t>(s->names.size() + 1));
            // Skips the old count and stops before the old padding, which would otherwise end up
            // between two entries. After an end of 15, another 11-byte entry moves it to 26 and
            // the stored size to 28.
            d += dict->stored.substr(4, s->dictionaryEnd - 4);
            d += entry;
            s->dictionaryEnd = d.size();
            pad4(d);
            dict->stored = d;
        }
        // Must follow the dictionary update, which takes its new count from names.size() + 1.
        s->names.emplace_back(id, std::u16string(name));
    }
    // A known property keeps its place in the table and a new one goes last.
    auto existing = std::find_if(s->properties.begin(), s->properties.end(), [&](const Property& p) { return p.id == id; });
    if (existing != s->properties.end())
        existing->stored = stored;
    else
        s->properties.push_back({id, stored});
    s->changed = true;
    return S_OK;
}

std::string PropertySetStream::serializeSection(const Section& s) {
    // An untouched section goes out with the bytes it holds in original, not rebuilt from its
    // properties.
    if (!s.changed) {
        std::string same = s.original;
        pad4(same);
        return same;
    }
    std::string table, values;
    // Offsets count from the section's start, past 8 bytes of size and count and 8 per property.
    // With two properties the first value lies at 24; if it takes 12 bytes, the second lies at 36.
    std::uint32_t base = 8 + 8 * static_cast<std::uint32_t>(s.properties.size());
    for (const Property& p : s.properties) {
        add32(table, p.id);
        add32(table, base + static_cast<std::uint32_t>(values.size()));
        values += p.stored;
        pad4(values);
    }
    std::string out;
    add32(out, static_cast<std::uint32_t>(8 + table.size() + values.size()));
    add32(out, static_cast<std::uint32_t>(s.properties.size()));
    return out + table + values;
}

std::string PropertySetStream::serialize() const {
    std::string out;
    out += '\xFE';
    out += '\xFF';
    out += static_cast<char>(version_ & 0xFF);
    out += static_cast<char>(version_ >> 8);
    add32(out, systemId_);
    out.append(reinterpret_cast<const char*>(clsid_.data()), 16);
    add32(out, static_cast<std::uint32_t>(sections_.size()));
    // The bodies are built first because the section table needs their sizes.
    std::vector<std::string> bodies;
    for (const Section& s : sections_)
        bodies.push_back(serializeSection(s));
    // The fixed header takes 28 bytes and each table entry 20. With two sections the first body
    // starts at 68, and if it has 100 bytes the second starts at 168.
    auto offset = static_cast<std::uint32_t>(out.size() + 20 * sections_.size());
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        out.append(reinterpret_cast<const char*>(sections_[i].fmtid.data()), 16);
        add32(out, offset);
        offset += static_cast<std::uint32_t>(bodies[i].size());
    }
    for (const std::string& b : bodies)
        out += b;
    return out;
}

} // namespace olestorage
