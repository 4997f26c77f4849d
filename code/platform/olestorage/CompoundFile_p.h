// Internals of the compound-file implementation: the parsed file image, the element tree that
// handles work on, stream contents, the writer and the share locks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/olestorage/StorageTypes.h"

namespace olestorage::detail {

inline constexpr std::uint32_t MAXREGSECT = 0xFFFFFFFA;
inline constexpr std::uint32_t DIFSECT = 0xFFFFFFFC;
inline constexpr std::uint32_t FATSECT = 0xFFFFFFFD;
inline constexpr std::uint32_t ENDOFCHAIN = 0xFFFFFFFE;
inline constexpr std::uint32_t FREESECT = 0xFFFFFFFF;
inline constexpr std::uint32_t NOSTREAM = 0xFFFFFFFF;
inline constexpr std::uint32_t kMiniSectorSize = 64;
inline constexpr std::uint32_t kMiniStreamCutoff = 4096;
inline constexpr std::uint32_t kDirEntrySize = 128;
inline constexpr std::uint32_t kMaxNameLength = 31;
// Storages nest a few levels in real documents; deeper trees are refused as damaged.
inline constexpr int kMaxStorageDepth = 64;
inline constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

inline std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint64_t le64(const std::uint8_t* p) { return le32(p) | (static_cast<std::uint64_t>(le32(p + 4)) << 32); }
inline void put16(std::uint8_t* p, std::uint16_t v) { p[0] = v & 0xFF; p[1] = v >> 8; }
inline void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void put64(std::uint8_t* p, std::uint64_t v) {
    put32(p, static_cast<std::uint32_t>(v));
    put32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

// An open file descriptor, closed (and its OFD locks dropped) when the last holder lets go.
struct FileHandle {
    explicit FileHandle(int f) : fd(f) {}
    ~FileHandle();
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int fd;
};

// errno -> STG_E_* (the storage results share the low word with the Win32 codes).
HRESULT resultFromErrno(int err, bool folderMissing = false);
// Full pread/pwrite that retry on EINTR; pwriteAll also honours injected write faults.
HRESULT preadAll(int fd, std::uint64_t offset, void* buffer, std::size_t count, std::size_t& got);
HRESULT pwriteAll(int fd, std::uint64_t offset, const void* buffer, std::size_t count);
std::uint64_t fileTimeNow();

// What a stream holds. Contents are shared between copies of a stream until one is written.
class Content {
public:
    virtual ~Content() = default;
    virtual std::uint64_t size() const = 0;
    // Reads min(count, size - position) bytes.
    virtual HRESULT read(std::uint64_t position, void* buffer, std::size_t count, std::size_t& got) const = 0;
    // Why the stream cannot be read (a damaged chain), or S_OK.
    virtual HRESULT status() const { return S_OK; }
};

class Image;

// A stream of a compound file being read: its sectors, resolved and checked when loaded.
class SourceContent : public Content {
public:
    SourceContent(std::shared_ptr<const Image> image, std::vector<std::uint32_t> sectors, bool mini,
                  std::uint64_t size, HRESULT status);
    std::uint64_t size() const override { return status_ == S_OK ? size_ : 0; }
    HRESULT read(std::uint64_t position, void* buffer, std::size_t count, std::size_t& got) const override;
    HRESULT status() const override { return status_; }

private:
    std::shared_ptr<const Image> image_;
    std::vector<std::uint32_t> sectors_;
    bool mini_;
    std::uint64_t size_;
    HRESULT status_;
};

// A stream being written: in memory, moved to an unlinked temporary file once it grows large.
class BufferContent : public Content {
public:
    static constexpr std::uint64_t kMemoryLimit = 16u << 20;
    ~BufferContent() override;
    std::uint64_t size() const override { return size_; }
    HRESULT read(std::uint64_t position, void* buffer, std::size_t count, std::size_t& got) const override;
    HRESULT write(std::uint64_t position, const void* data, std::size_t count);
    HRESULT setSize(std::uint64_t size);

private:
    HRESULT spill(std::uint64_t neededSize);
    std::vector<std::uint8_t> memory_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

struct Node {
    std::u16string name;
    ElementType type = ElementType::Stream;
    Guid clsid{};
    std::uint32_t stateBits = 0;
    std::uint64_t created = 0;
    std::uint64_t modified = 0;
    std::vector<std::shared_ptr<Node>> children; // storages
    std::shared_ptr<Content> content;            // streams; none means empty
    bool removed = false;                        // destroyed or replaced: handles are reverted

    bool isStorage() const { return type != ElementType::Stream; }
    std::shared_ptr<Node> findChild(std::u16string_view childName) const;
    // Takes the child of that name out of the tree (marking it and everything below removed).
    void removeChild(std::u16string_view childName);
    StatInfo statInfo() const;
};

// A copy of the element and everything below it; stream contents are shared, not duplicated.
std::shared_ptr<Node> deepCopy(const Node& node);
bool contains(const Node& tree, const Node* node);
// First failure status of a stream content in the tree, or S_OK.
HRESULT contentStatus(const Node& tree);
// Gives the stream a content of its own that can be written.
HRESULT makeWritable(Node& stream, BufferContent*& out);

// The parsed, read-only view of a compound file on disk.
class Image : public std::enable_shared_from_this<Image> {
public:
    // Checks the header, sector tables and directory, and builds the element tree. Streams with
    // damaged chains keep the error as their content status instead of failing the whole file.
    static HRESULT load(std::shared_ptr<FileHandle> file, std::shared_ptr<Node>& root);

    std::uint32_t sectorSize() const { return sectorSize_; }
    // Bytes at a file offset; what lies past the end of the file reads as zeros.
    HRESULT readFile(std::uint64_t offset, void* buffer, std::size_t count) const;
    HRESULT readSectorBytes(std::uint32_t sector, std::uint32_t offset, void* buffer, std::size_t count) const;
    HRESULT readMiniBytes(std::uint64_t miniOffset, void* buffer, std::size_t count) const;

private:
    HRESULT readHeader(std::vector<std::uint32_t>& fatSectors);
    HRESULT readFat(const std::vector<std::uint32_t>& fatSectors);
    // Follows a chain of unknown length to ENDOFCHAIN; revisits and bad numbers are damage.
    HRESULT chainToEnd(std::uint32_t start, std::vector<std::uint32_t>& out) const;
    // The first `needed` sectors of a chain (table: FAT or mini FAT; limit: valid numbers).
    HRESULT chainOf(std::uint32_t start, std::uint64_t needed, const std::vector<std::uint32_t>& table,
                    std::uint64_t limit, std::vector<std::uint32_t>& out) const;
    HRESULT readMiniFat();
    HRESULT buildTree(const std::vector<std::uint8_t>& dir, std::shared_ptr<Node>& root);
    std::shared_ptr<Node> makeNode(const std::uint8_t* entry);
    // Notes the first sector of a chain; a second chain starting there makes the file damaged.
    void claimStart(std::uint32_t sector, bool mini);

    std::shared_ptr<FileHandle> file_;
    std::uint64_t fileSize_ = 0;
    std::uint32_t sectorSize_ = 512;
    std::uint32_t sectorCount_ = 0;
    std::uint16_t majorVersion_ = 3;
    std::uint32_t firstDirSector_ = ENDOFCHAIN;
    std::uint32_t firstMiniFatSector_ = ENDOFCHAIN;
    std::uint32_t firstDifatSector_ = ENDOFCHAIN;
    std::uint32_t difatSectorCount_ = 0;
    std::uint32_t fatSectorCount_ = 0;
    std::vector<std::uint32_t> fat_;
    std::vector<std::uint32_t> miniFat_;
    std::vector<std::uint32_t> miniStreamSectors_;
    std::uint64_t miniStreamCapacity_ = 0; // bytes of the mini stream that can be addressed
    HRESULT miniStatus_ = S_OK;
    std::unordered_set<std::uint32_t> fatStarts_;
    std::unordered_set<std::uint32_t> miniStarts_;
    bool sharedStart_ = false;
    // Per-sector marks of the chain being followed, so a loop is seen without clearing a table.
    mutable std::vector<std::uint32_t> marks_;
    mutable std::uint32_t mark_ = 0;
};

// Writes the tree as a version 3 compound file from offset 0 and truncates the file after it.
HRESULT writeImage(const Node& root, int fd);

// Emulated share modes: takes the locks of the access and sharing flags of mode on the file, or
// gives STG_E_SHAREVIOLATION when an open of the same file conflicts.
HRESULT acquireShareLock(int fd, std::uint32_t mode);

// One open compound file: its element tree and the file that holds its locks.
struct Document {
    ~Document();
    HRESULT commit();

    std::u16string path;
    bool writable = false;
    bool created = false; // made by createStorage: written in place
    bool dirty = false;
    std::shared_ptr<FileHandle> file;
    std::shared_ptr<Node> root;
};

} // namespace olestorage::detail
