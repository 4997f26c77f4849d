// Writing the element tree as a version 3 compound file (512-byte sectors). Sectors are laid out
// in one pass with nothing free: large streams, the mini stream, the mini FAT, the directory,
// then the FAT and the DIFAT sectors that describe them.
#include "platform/olestorage/CompoundFile_p.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <unistd.h>

namespace olestorage::detail {

namespace {

// Serialises an element tree in two phases: writeImage first works out where everything goes, then
// streams it out in that same order. layoutDirectory flattens the tree into entries whose index is
// the directory id, and the layout loop gives each stream its start and size. The FAT is built in
// memory from the recorded runs, and Output writes all bytes in sequence, tracking the offset and
// keeping the first error. Since nothing seeks, the output loops must visit entries under the same
// conditions as the layout, or the start numbers would point at the wrong data.
constexpr std::uint32_t kSector = 512;

// The links are indexes into the entry list. start counts mini sectors when mini is set and
// regular sectors otherwise; an empty stream keeps ENDOFCHAIN. For the root, start and size
// describe the mini stream. The nodes are borrowed, so the tree must outlive the entries.
struct Entry {
    const Node* node;
    std::uint32_t left = NOSTREAM, right = NOSTREAM, child = NOSTREAM;
    std::uint8_t colour = 1; // black
    std::uint32_t start = ENDOFCHAIN;
    std::uint64_t size = 0;
    bool mini = false;
};

// Rounds up: 65 bytes in units of 64 give 2, and 0 bytes give 0.
std::uint64_t units(std::uint64_t bytes, std::uint64_t unit) { return (bytes + unit - 1) / unit; }

// Sequential output through a buffer; the first failure sticks.
class Output {
public:
    explicit Output(int fd) : fd_(fd) { buffer_.reserve(kFlushSize); }
    void put(const void* data, std::size_t n) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        buffer_.insert(buffer_.end(), p, p + n);
        if (buffer_.size() >= kFlushSize)
            flush();
    }
    void pad(std::uint64_t unit, std::uint8_t byte = 0) {
        // At offset 1000 with unit 512 this is 512 - 488 = 24. The outer remainder turns a full
        // unit into 0 when the position is already aligned.
        std::size_t n = static_cast<std::size_t>((unit - (offset_ + buffer_.size()) % unit) % unit);
        buffer_.insert(buffer_.end(), n, byte);
    }
    void putWord(std::uint32_t v) {
        std::uint8_t b[4];
        put32(b, v);
        put(b, 4);
    }
    void flush() {
        // After a failure data is dropped but the offset still advances, so padding goes on as
        // planned and callers need to test the result only at the end.
        if (result_ == S_OK && !buffer_.empty())
            result_ = pwriteAll(fd_, offset_, buffer_.data(), buffer_.size());
        offset_ += buffer_.size();
        buffer_.clear();
    }
    void fail(HRESULT hr) {
        if (result_ == S_OK)
            result_ = hr;
    }
    HRESULT result() const { return result_; }
    std::uint64_t offset() const { return offset_ + buffer_.size(); }

private:
    static constexpr std::size_t kFlushSize = 1 << 20;
    int fd_;
    std::uint64_t offset_ = 0;
    std::vector<std::uint8_t> buffer_;
    HRESULT result_ = S_OK;
};

void putContent(Output& out, const Node& node) {
    if (!node.content)
        return;
    std::vector<std::uint8_t> chunk(1 << 16);
    std::uint64_t pos = 0, size = node.content->size();
    while (pos < size && out.result() == S_OK) {
        std::size_t got = 0;
        HRESULT hr = node.content->read(pos, chunk.data(), chunk.size(), got);
        // A content that ends before its own size counts as a failure; otherwise the loop would
        // not end and later sectors would slip out of place.
        if (hr != S_OK || got == 0) {
            out.fail(hr != S_OK ? hr : STG_E_READFAULT);
            return;
        }
        out.put(chunk.data(), got);
        pos += got;
    }
}

// Directory ids in tree order; each storage's children form a balanced binary search tree.
// Nodes on the deepest level of a tree are red, all others black, which keeps every path's
// black count equal.
void layoutDirectory(const Node& root, std::vector<Entry>& entries) {
    entries.push_back({&root});
    std::vector<std::uint32_t> storages{0};
    // The list grows while it is walked, so storages are handled level by level; indexes stay
    // valid when the vectors reallocate.
    for (std::size_t s = 0; s < storages.size(); ++s) {
        const Node* parent = entries[storages[s]].node;
        if (parent->children.empty())
            continue;
        std::vector<const Node*> kids;
        for (const auto& c : parent->children)
            kids.push_back(c.get());
        std::stable_sort(kids.begin(), kids.end(), [](const Node* a, const Node* b) { return compareNames(a->name, b->name) < 0; });
        // Siblings get consecutive ids in sorted order, so base + mid is the id of the child at
        // mid.
        auto base = static_cast<std::uint32_t>(entries.size());
        for (const Node* k : kids) {
            entries.push_back({k});
            if (k->isStorage())
                storages.push_back(static_cast<std::uint32_t>(entries.size() - 1));
        }
        // The left half gets n / 2 nodes and is never the smaller one, so halving n counts the
        // levels below the top: 1 child gives 0, 3 give 1, 4 give 2.
        int maxDepth = 0;
        for (std::size_t n = kids.size(); n > 1; n /= 2)
            ++maxDepth;
        std::function<std::uint32_t(std::size_t, std::size_t, int)> build = [&](std::size_t lo, std::size_t hi, int depth) {
            if (lo >= hi)
                return NOSTREAM;
            std::size_t mid = (lo + hi) / 2;
            // The reference stays valid through the recursion because build adds no entries.
            Entry& e = entries[base + mid];
            // With 4 children, number 2 is on top, 1 and 3 are black below it, and 0 is red at
            // depth 2. A lone child stays black.
            e.colour = depth == maxDepth && depth > 0 ? 0 : 1;
            e.left = build(lo, mid, depth + 1);
            e.right = build(mid + 1, hi, depth + 1);
            return static_cast<std::uint32_t>(base + mid);
        };
        entries[storages[s]].child = build(0, kids.size(), 0);
    }
}

// A null entry writes an unused slot: all zeros except for the three links, where 0 would name the
// root.
void putDirEntry(Output& out, const Entry* e) {
    std::uint8_t b[kDirEntrySize] = {};
    if (!e) {
        put32(b + 0x44, NOSTREAM);
        put32(b + 0x48, NOSTREAM);
        put32(b + 0x4C, NOSTREAM);
        out.put(b, sizeof b);
        return;
    }
    const Node& n = *e->node;
    std::size_t len = std::min<std::size_t>(n.name.size(), kMaxNameLength);
    for (std::size_t i = 0; i < len; ++i)
        put16(b + 2 * i, n.name[i]);
    // Counts bytes including the terminator, which is already there from the zeroed buffer: "ab"
    // gives 6. At most 31 characters are kept, so the name and its terminator fit the 64 bytes
    // before this field.
    put16(b + 0x40, static_cast<std::uint16_t>(2 * (len + 1)));
    b[0x42] = static_cast<std::uint8_t>(n.type);
    b[0x43] = e->colour;
    put32(b + 0x44, e->left);
    put32(b + 0x48, e->right);
    put32(b + 0x4C, e->child);
    if (n.isStorage()) {
        std::memcpy(b + 0x50, n.clsid.data(), 16);
        put32(b + 0x60, n.stateBits);
        put64(b + 0x64, n.type == ElementType::Root ? 0 : n.created);
        put64(b + 0x6C, n.modified);
    }
    // Storages have no data of their own. For the root this is the first sector of the mini
    // stream.
    put32(b + 0x74, n.type == ElementType::Storage ? 0 : e->start);
    put64(b + 0x78, e->size);
    out.put(b, sizeof b);
}

} // namespace

// Failures found during the layout return before the file is touched; a later one can leave it
// partly overwritten.
HRESULT writeImage(const Node& root, int fd) {
    std::vector<Entry> entries;
    layoutDirectory(root, entries);

    // Sector layout.
    std::uint64_t next = 0, miniUnits = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> runs; // (first sector, count) with a chain each
    for (Entry& e : entries) {
        if (e.node->type != ElementType::Stream)
            continue;
        e.size = e.node->content ? e.node->content->size() : 0;
        // Must come before the test for an empty stream: a damaged SourceContent reports size 0
        // and would otherwise be written as an empty stream without any error.
        if (e.node->content && e.node->content->status() != S_OK)
            return e.node->content->status();
        if (e.size > 0xFFFFFFFFull)
            return STG_E_DOCFILETOOLARGE;
        if (e.size == 0)
            continue;
        // A 100-byte stream takes 2 mini sectors, while one of exactly 4096 bytes takes 8 regular
        // sectors.
        e.mini = e.size < kMiniStreamCutoff;
        if (e.mini) {
            e.start = static_cast<std::uint32_t>(miniUnits);
            miniUnits += units(e.size, kMiniSectorSize);
        } else {
            e.start = static_cast<std::uint32_t>(next);
            runs.push_back({next, units(e.size, kSector)});
            next += runs.back().second;
        }
    }
    std::uint64_t miniBytes = miniUnits * kMiniSectorSize;
    // The mini stream is stored like a large stream owned by the root. Without small streams the
    // root keeps ENDOFCHAIN and size 0.
    if (miniBytes > 0) {
        entries[0].start = static_cast<std::uint32_t>(next);
        entries[0].size = miniBytes;
        runs.push_back({next, units(miniBytes, kSector)});
        next += runs.back().second;
    }
    std::uint64_t miniFatStart = next, miniFatSectors = units(miniUnits * 4, kSector);
    if (miniFatSectors > 0)
        runs.push_back({next, miniFatSectors});
    next += miniFatSectors;
    std::uint64_t dirStart = next, dirSectors = units(entries.size() * kDirEntrySize, kSector);
    runs.push_back({next, dirSectors});
    next += dirSectors;
    // The FAT also has to describe its own sectors and the DIFAT sectors, so its size is raised
    // until it fits. With 200 sectors before it, 1 is too few for 201 entries, and 2 hold the 202
    // then needed.
    std::uint64_t fatSectors = 1, difatSectors = 0;
    for (;;) {
        difatSectors = fatSectors > 109 ? units(fatSectors - 109, kSector / 4 - 1) : 0;
        std::uint64_t need = units(next + fatSectors + difatSectors, kSector / 4);
        if (need <= fatSectors)
            break;
        fatSectors = need;
    }
    std::uint64_t fatStart = next, difatStart = next + fatSectors, total = difatStart + difatSectors;
    // Regular start sectors were narrowed to 32 bits above; a total within this limit shows that
    // none was cut off.
    if (total > MAXREGSECT)
        return STG_E_DOCFILETOOLARGE;

    std::vector<std::uint32_t> fat(static_cast<std::size_t>(fatSectors * (kSector / 4)), FREESECT);
    // A run of 3 sectors from 5 gives fat[5] = 6, fat[6] = 7 and fat[7] = ENDOFCHAIN. Runs must
    // not be empty, or the last line would write to the entry before first; the directory has at
    // least the root.
    for (auto [first, count] : runs) {
        for (std::uint64_t i = 0; i + 1 < count; ++i)
            fat[first + i] = static_cast<std::uint32_t>(first + i + 1);
        fat[first + count - 1] = ENDOFCHAIN;
    }
    // These sectors belong to no chain, but must not look free.
    for (std::uint64_t i = 0; i < fatSectors; ++i)
        fat[fatStart + i] = FATSECT;
    for (std::uint64_t i = 0; i < difatSectors; ++i)
        fat[difatStart + i] = DIFSECT;

    // Header.
    std::uint8_t h[kSector] = {};
    std::memcpy(h, kSignature, sizeof kSignature);
    put16(h + 0x18, 0x003E);
    put16(h + 0x1A, 3);
    put16(h + 0x1C, 0xFFFE);
    put16(h + 0x1E, 9);
    put16(h + 0x20, 6);
    put32(h + 0x2C, static_cast<std::uint32_t>(fatSectors));
    put32(h + 0x30, static_cast<std::uint32_t>(dirStart));
    put32(h + 0x38, kMiniStreamCutoff);
    put32(h + 0x3C, miniFatSectors ? static_cast<std::uint32_t>(miniFatStart) : ENDOFCHAIN);
    put32(h + 0x40, static_cast<std::uint32_t>(miniFatSectors));
    put32(h + 0x44, difatSectors ? static_cast<std::uint32_t>(difatStart) : ENDOFCHAIN);
    put32(h + 0x48, static_cast<std::uint32_t>(difatSectors));
    // Unused slots hold FREESECT; numbers from the 110th on go to the DIFAT sectors.
    for (std::uint32_t i = 0; i < 109; ++i)
        put32(h + 0x4C + 4 * i, i < fatSectors ? static_cast<std::uint32_t>(fatStart + i) : FREESECT);

    Output out(fd);
    out.put(h, sizeof h);
    for (const Entry& e : entries)
        if (e.node->type == ElementType::Stream && e.size > 0 && !e.mini) {
            putContent(out, *e.node);
            out.pad(kSector);
        }
    // Padding to 64 bytes makes each stream begin at the mini sector assigned to it; the last
    // sector is filled up once after the loop.
    for (const Entry& e : entries)
        if (e.mini) {
            putContent(out, *e.node);
            out.pad(kMiniSectorSize);
        }
    out.pad(kSector);
    for (const Entry& e : entries)
        if (e.mini) {
            std::uint64_t n = units(e.size, kMiniSectorSize);
            // A stream of 2 mini sectors starting at 3 writes 4 and then ENDOFCHAIN.
            for (std::uint64_t i = 0; i + 1 < n; ++i)
                out.putWord(static_cast<std::uint32_t>(e.start + i + 1));
            out.putWord(ENDOFCHAIN);
        }
    // Bytes of 0xFF make the unused words read as FREESECT.
    out.pad(kSector, 0xFF);
    for (std::size_t i = 0; i < dirSectors * (kSector / kDirEntrySize); ++i)
        putDirEntry(out, i < entries.size() ? &entries[i] : nullptr);
    for (std::uint32_t v : fat)
        out.putWord(v);
    for (std::uint64_t d = 0; d < difatSectors; ++d) {
        for (std::uint64_t i = 0; i < kSector / 4 - 1; ++i) {
            // The second DIFAT sector (d = 1) begins with FAT sector 109 + 127 = 236. The last
            // word of each sector links to the next.
            std::uint64_t k = 109 + d * (kSector / 4 - 1) + i;
            out.putWord(k < fatSectors ? static_cast<std::uint32_t>(fatStart + k) : FREESECT);
        }
        out.putWord(d + 1 < difatSectors ? static_cast<std::uint32_t>(difatStart + d + 1) : ENDOFCHAIN);
    }
    // The tail is still in the buffer, so the result is final only after this.
    out.flush();
    if (out.result() != S_OK)
        return out.result();
    // The extra sector is the header. A mismatch means that some content delivered a different
    // length than the layout counted on.
    if (out.offset() != (total + 1) * kSector)
        return STG_E_WRITEFAULT;
    // Cuts off what a longer earlier file left behind, and only once all the data has been
    // written.
    if (::ftruncate(fd, static_cast<off_t>(out.offset())) != 0)
        return errno == ENOSPC ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
    return S_OK;
}

} // namespace olestorage::detail
