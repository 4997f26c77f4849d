// In-memory stand-ins for the package, its zip and its pictures, so the part-handler fuzz targets
// run the handlers alone on the parts they are given.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/errors/Exception.h"
#include "engine/package/IOptimizableStream.h"
#include "engine/picture/ICreateOptimizableImage.h"
#include "engine/streams/TempFile.h"
#include "engine/zip/ZipCompression.h"
#include "platform/os/Files.h"

namespace fuzzfakes {

// Keeps zip entries as strings in a map and pictures as objects in a vector, so a handler's reads
// and edits stay in memory. Real files appear only where the interfaces demand them: extracting
// writes an entry to the caller's temp file, and adding reads a source file back, through the two
// helpers here. Pictures come from the factory, are owned by the package once added, and are
// afterwards reached by the index that adding returned. Optimising, loading and saving do nothing,
// so a target inspects or edits entries directly. The splitter turns one fuzz input into the parts
// to place there.
inline std::string readAll(const std::u16string& path) {
    std::string bytes;
    if (std::FILE* f = os::openFile(path, "rb")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

// Replaces the whole content, as mode "wb" truncates. A file that does not open is passed over
// without any report to the caller.
inline void writeAll(const std::u16string& path, const std::string& bytes) {
    if (std::FILE* f = os::openFile(path, "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

struct MemoryZip : ZipCompression {
    std::map<std::u16string, std::string> entries;
    void openFile(const std::u16string&) override {}
    void open() override {}
    bool exists(const std::u16string& name) override { return entries.count(name) != 0; }
    int getEntryCount() override { return static_cast<int>(entries.size()); }
    void extractEntry(const std::u16string& name, TempFile& target) override {
        auto it = entries.find(name);
        // A missing entry must throw rather than leave the target empty, so handlers meet the
        // error type for an absent part.
        if (it == entries.end()) throw EntryInZipNotFoundException(new StringErrorDetail(name));
        writeAll(target.getPath(), it->second);
    }
    void renameEntry(const std::u16string& from, const std::u16string& to) override {
        // Inserting into a std::map leaves references to other values valid, so both lookups can
        // share a statement. The copy has to come before the erase.
        entries[to] = entries[from];
        entries.erase(from);
    }
    void deleteEntry(const std::u16string& name) override { entries.erase(name); }
    void addEntry(const std::u16string& source, const std::u16string& name) override { entries[name] = readAll(source); }
    // Adding assigns through operator[], which overwrites an existing entry, so replacing needs
    // nothing more.
    void replaceEntry(const std::u16string& source, const std::u16string& name) override { addEntry(source, name); }
    void listEntries(std::vector<std::u16string>& names) override {
        // Names already in the caller's vector are dropped; the new ones come in the map's sorted
        // order.
        names.clear();
        for (const auto& e : entries) names.push_back(e.first);
    }
    void reserved() override {}
    void endRead() override {}
    void endChange() override {}
    void commit(bool) override {}
    bool isPasswordProtected() override { return false; }
    bool isStronglyEncrypted() override { return false; }
};

struct Image : IOptimizableImage {
    std::vector<QVRectangle> crops;
    // The index is the one addPlacement returned. A negative one converts to a huge size_t, so
    // at() throws std::out_of_range instead of reading outside the vector.
    QVRectangle getCrop(std::int32_t i) const override { return crops.at(static_cast<std::size_t>(i)); }
    bool isCropChanged(std::int32_t) const override { return true; }
    std::int32_t addPlacement(const QVRectangle& crop, const QVRectangle&) override {
        crops.push_back(crop);
        // Index of the crop just added: the first placement gets 0, the second 1.
        return static_cast<std::int32_t>(crops.size()) - 1;
    }
    void setDotsPerInch(std::int32_t) override {}
    TempFilePtr getSourceFile() const override { return nullptr; }
    bool optimize(const ISettings&, qvng::IProgress&, std::int32_t*) override { return true; }
    bool isImproved() const override { return false; }
    TempFilePtr getResultFile() const override { return nullptr; }
    bool isKindChanged() const override { return false; }
    std::int32_t getResultKind() const override { return kPNG; }
    std::int32_t getSourceSize() const override { return 0; }
};

struct Factory : ICreateOptimizableImage {
    // Hands out a raw pointer, so the caller has to take ownership, for instance through
    // addPicture's unique_ptr.
    IOptimizableImage* create(std::int32_t, TempFilePtr, bool) override { return new Image; }
};

struct Package : IOptimizableStream {
    std::vector<std::unique_ptr<IOptimizableImage>> pictures;
    std::int32_t addPicture(std::unique_ptr<IOptimizableImage> p) override {
        pictures.push_back(std::move(p));
        return static_cast<std::int32_t>(pictures.size() - 1);
    }
    IOptimizableImage& picture(std::int32_t i) override { return *pictures.at(static_cast<std::size_t>(i)); }
    void addEmbeddedPackage(const NestedInfo&, const std::u16string&, qvng::IProgress&, const SettingsMap&) override {}
    bool optimize(const ISettings&, qvng::IProgress&) override { return true; }
    void load() override {}
    std::int64_t itemCount() override { return 0; }
    void save() override {}
    std::int32_t dotsPerInch() override { return 96; }
    void updateRelationshipTargets(ZipCompression&) override {}
    bool hasEmbeddedObjects() override { return false; }
    bool hasFlattenedObjects() override { return false; }
};

// Splits a fuzz input into `count` parts at lines "--"; missing parts are empty.
inline std::vector<std::string> splitParts(const std::uint8_t* data, std::size_t size, std::size_t count) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Stops one short of count, leaving the last part for the remainder: with 3 parts, at most two
    // cuts are made. Adding 1 on the left avoids the unsigned wrap that count - 1 would give for
    // 0.
    while (parts.size() + 1 < count) {
        std::size_t cut = input.find("\n--\n", start);
        if (cut == std::string::npos)
            break;
        parts.push_back(input.substr(start, cut - start));
        // Skips the four separator characters, including the closing newline, which therefore
        // cannot open another separator. With count 3, "a\n--\n--\nb" gives "a", "--\nb" and an
        // empty part.
        start = cut + 4;
    }
    // The last part takes everything left, further separator lines included. When a separator ends
    // the input, start equals its length and substr gives an empty string.
    parts.push_back(input.substr(start));
    parts.resize(count);
    return parts;
}

} // namespace fuzzfakes
