// Patches a written PowerPoint package in place: the general-purpose flag of every entry whose
// name contains "oleObject" (case-sensitive) becomes 6, in its central directory header and in
// its local file header. Nothing else changes and the file keeps its size. The archive must
// carry no data descriptors (the zip kit writes none), since the patch clears flag bit 3. Zip64
// end records (more than 65535 entries, or past 4 GiB) are read as well.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class ZipFormatFixer {
public:
    explicit ZipFormatFixer(const std::u16string& path) : path_(path) {}
    ~ZipFormatFixer();
    ZipFormatFixer(const ZipFormatFixer&) = delete;
    ZipFormatFixer& operator=(const ZipFormatFixer&) = delete;

    // Throws IOException with a StringErrorDetail naming the failure. Flags patched before a
    // failure stay patched; the caller then treats the file as failed.
    void fix();

private:
    [[noreturn]] void fail(const char16_t* text);
    void readExactly(void* buffer, std::size_t count, const char16_t* failure);
    void seekTo(std::int64_t position, const char16_t* failure);
    std::int64_t position();
    void skip(std::uint64_t count);
    std::int64_t findEndRecord();
    std::int64_t zip64DirectoryStart(std::int64_t endRecord);
    void localHeader();
    void centralHeader();
    void writeFlag(const char16_t* failure);

    std::u16string path_;
    std::FILE* file_ = nullptr;
};
