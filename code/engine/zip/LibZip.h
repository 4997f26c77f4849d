// ZipCompression over libzip, used for zip files that the user optimises. Names are the raw bytes
// stored in the archive, carried as wide strings: a byte from 0x20 to 0x7E other than "?" stands
// for itself, every other byte is "?" and two upper-case hexadecimal digits, so any stored name is
// found again exactly. Additions go straight to libzip, which reads their source files and writes
// everything at commit; until then the sources must stay on disk. One thread at a time.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/zip/ZipCompression.h"

struct zip;

class LibZip : public ZipCompression {
public:
    explicit LibZip(const std::u16string& path);
    ~LibZip() override; // discards uncommitted changes

    void openFile(const std::u16string& path) override;
    // A file libzip cannot read as an archive throws ZipFileNotFoundException (detail: the path).
    void open() override;
    bool exists(const std::u16string& name) override;
    int getEntryCount() override;
    void extractEntry(const std::u16string& name, TempFile& target) override;
    // The entry's uncompressed size as the directory states it; false for a name not in the archive.
    bool entrySize(const std::u16string& name, std::uint64_t& size);
    // Up to count bytes from the start of the entry's uncompressed data, without extracting the
    // rest; fewer only for a shorter entry. Throws as extractEntry does.
    std::size_t readEntryStart(const std::u16string& name, unsigned char* buffer, std::size_t count);
    void renameEntry(const std::u16string&, const std::u16string&) override {}
    void deleteEntry(const std::u16string& name) override;
    void addEntry(const std::u16string& sourcePath, const std::u16string& name) override;
    // The entry must exist; its modification time is kept for a commit with keepTimes, and its
    // external attributes always. A commit without keepTimes drops the old entry's time fields.
    void replaceEntry(const std::u16string& sourcePath, const std::u16string& name) override;
    void listEntries(std::vector<std::u16string>& names) override;
    void reserved() override {}
    void endRead() override {}
    void endChange() override {}
    void commit(bool keepTimes) override;
    bool isPasswordProtected() override { return false; }
    bool isStronglyEncrypted() override { return false; }

    static std::u16string escapeName(std::string_view raw);
    static std::string unescapeName(std::u16string_view name);

private:
    // Index of the entry whose stored name is exactly these bytes, or -1. libzip's own look-up
    // hashes names after guessing their encoding, so it misses raw CP437 names; this keeps its own
    // map of raw names (the first of duplicates wins).
    std::int64_t locate(const std::u16string& name) const;
    void indexNames();

    struct zip* handle_ = nullptr;
    std::u16string path_;
    std::map<std::u16string, std::int64_t> keptTimes_;     // source path -> seconds since 1970
    std::map<std::u16string, std::uint64_t> addedIndexes_; // source path -> entry index, this handle
    std::set<std::uint64_t> replacedIndexes_;                 // entries given new content, this handle
    std::unordered_map<std::string, std::uint64_t> rawNames_;
};
