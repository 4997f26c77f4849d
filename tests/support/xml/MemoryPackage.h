// A package held in memory behind the zip interface, for tests that build parts by hand and see
// exactly which entries were read and rewritten and how often. Look-ups ignore letter case as the
// zip kit does; touching a missing entry fails as a real archive would.
#pragma once

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/streams/TempFile.h"
#include "engine/zip/ZipCompression.h"
#include "platform/os/Text.h"

// Holds entries as pairs of name and bytes and serves them through the ZipCompression interface.
// Bytes pass through real files only in extractEntry, which writes one, and addEntry, which reads
// one; replaceEntry goes through addEntry. Changes land in the vector at once, so opening, ending
// and committing have nothing to do. Tests fill and inspect the package with put, get and has, and
// read the counters, which those three leave alone.
class MemoryPackage : public ZipCompression {
public:
    // Order matters: listEntries reports the names in this order, and a new entry goes to the end.
    std::vector<std::pair<std::u16string, std::string>> entries;
    // Keyed by the name exactly as the caller spelled it, so A.xml and a.xml are counted apart
    // though they reach the same entry.
    std::map<std::u16string, int> replaceCount;
    int extractCount = 0;

    // An existing entry keeps its place and its first spelling; only its bytes change.
    void put(const std::u16string& name, const std::string& bytes) {
        if (auto* e = find(name)) e->second = bytes;
        else entries.emplace_back(name, bytes);
    }
    // A missing entry and an empty one both give an empty string; has() tells them apart.
    std::string get(const std::u16string& name) {
        auto* e = find(name);
        return e ? e->second : std::string();
    }
    bool has(const std::u16string& name) { return find(name) != nullptr; }

    void openFile(const std::u16string&) override {}
    void open() override {}
    bool exists(const std::u16string& name) override { return find(name) != nullptr; }
    int getEntryCount() override { return static_cast<int>(entries.size()); }
    void extractEntry(const std::u16string& name, TempFile& target) override {
        auto* e = find(name);
        // Thrown before the counter moves, so extractCount leaves out requests for missing
        // entries.
        if (!e) throw EntryInZipNotFoundException(new StringErrorDetail(name));
        ++extractCount;
        trmtest::writeFile(std::filesystem::path(target.getPath()), e->second);
    }
    void renameEntry(const std::u16string& from, const std::u16string& to) override {
        auto* e = find(from);
        if (!e) throw EntryInZipNotFoundException(new StringErrorDetail(from));
        // Only the name changes, so the entry keeps its bytes and its place in the list.
        e->first = to;
    }
    void deleteEntry(const std::u16string& name) override {
        entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const auto& e) { return same(e.first, name); }),
                      entries.end());
    }
    // Here source is a path on disk and name the entry. The bytes are copied in, so later changes
    // to the source file do not reach the package.
    void addEntry(const std::u16string& source, const std::u16string& name) override {
        put(name, trmtest::readFile(std::filesystem::path(source)));
    }
    void replaceEntry(const std::u16string& source, const std::u16string& name) override {
        // Counted here and not in addEntry, so plain additions stay out of the count.
        ++replaceCount[name];
        addEntry(source, name);
    }
    void listEntries(std::vector<std::u16string>& names) override {
        names.clear();
        for (const auto& e : entries) names.push_back(e.first);
    }
    void reserved() override {}
    void endRead() override {}
    void endChange() override {}
    void commit(bool) override {}
    bool isPasswordProtected() override { return false; }
    bool isStronglyEncrypted() override { return false; }

private:
    static bool same(const std::u16string& a, const std::u16string& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            // Folds ASCII letters only: A is 65, and adding 32 gives 97, a. Any other character
            // must match exactly.
            char16_t x = a[i] >= u'A' && a[i] <= u'Z' ? a[i] + 32 : a[i];
            char16_t y = b[i] >= u'A' && b[i] <= u'Z' ? b[i] + 32 : b[i];
            if (x != y) return false;
        }
        return true;
    }
    // The pointer leads into the vector, so it must not be kept across a call that adds or deletes
    // entries.
    std::pair<std::u16string, std::string>* find(const std::u16string& name) {
        for (auto& e : entries)
            if (same(e.first, name)) return &e;
        return nullptr;
    }
};

inline std::string narrow(const std::u16string& s) { return os::utf16ToUtf8(s).value_or("?"); }

// The body goes in as it stands, so it must already be well-formed XML, such as joined results of
// relXml.
inline std::string relsXml(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           body + "</Relationships>";
}

// Only the last part of the type URI is passed, so "image" ends it in /relationships/image. An
// empty mode leaves TargetMode out altogether. Nothing is escaped, so an ampersand in a target
// must come in as an entity.
inline std::string relXml(const std::string& id, const std::string& type, const std::string& target,
                          const std::string& mode = "") {
    return "<Relationship Id=\"" + id +
           "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + type +
           "\" Target=\"" + target + "\"" + (mode.empty() ? "" : " TargetMode=\"" + mode + "\"") + "/>";
}

// Shapes may use the prefixes v, o and p, which the root declares; any other prefix must be
// declared within the shapes themselves.
inline std::string vmlXml(const std::string& shapes) {
    return "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\""
           " xmlns:p=\"urn:schemas-microsoft-com:office:powerpoint\">"
           "<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1\"/></o:shapelayout>" +
           shapes + "</xml>";
}
