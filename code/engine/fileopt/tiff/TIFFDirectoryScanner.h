// Reads the chain of image file directories of a TIFF file itself, without libtiff, and lists the
// tag numbers each directory holds in file order. The rewriter compares these lists with what
// libtiff reports, so that a tag libtiff dropped or invented is noticed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace qvng {

class TIFFDirectoryScanner {
public:
    // Opens the file read-only; a file that cannot be opened makes every scan fail.
    explicit TIFFDirectoryScanner(const std::u16string& path);
    ~TIFFDirectoryScanner();
    TIFFDirectoryScanner(const TIFFDirectoryScanner&) = delete;
    TIFFDirectoryScanner& operator=(const TIFFDirectoryScanner&) = delete;

    // Reads the chain that starts at startOffset (0: the header's first directory) and replaces
    // the tag lists. False when the header is not a TIFF header or cannot be read, when the chain
    // comes back to a directory it already passed, or when it is implausibly long. A directory
    // that cannot be read ends the chain without failing; the lists then hold the ones before it.
    bool scan(std::uint64_t startOffset = 0);

    const std::vector<std::vector<std::uint32_t>>& getTagLists() const { return tagLists_; }
    bool failed() const { return failed_; }

private:
    bool readHeader(std::uint64_t& firstOffset);
    bool readAt(std::uint64_t offset, void* buffer, std::size_t count);
    std::uint16_t get16(const unsigned char* p) const;
    std::uint32_t get32(const unsigned char* p) const;
    std::uint64_t get64(const unsigned char* p) const;

    std::FILE* file_ = nullptr;
    bool swap_ = false;   // the file's byte order is big-endian
    bool bigTIFF_ = false;
    std::uint64_t fileSize_ = 0;
    std::vector<std::vector<std::uint32_t>> tagLists_;
    bool failed_ = false;
};

} // namespace qvng
