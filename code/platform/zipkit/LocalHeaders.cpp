/*
 * Checks that each record of a zip file's central directory leads to a local header with the same
 * compression method. checkLocalHeaders has findDirectory locate the directory from the end of the
 * file, then walks its records in order and follows each one's offset. Reader bounds every read by
 * the file size, so offsets and lengths taken from the file can be passed to it unchecked. The
 * result goes into a LocalHeaderProblem that tells a damaged directory from a single bad entry.
 */
#include "platform/zipkit/LocalHeaders.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/os/Files.h"

namespace zipkit {

namespace {

constexpr std::uint32_t kLocalHeader = 0x04034B50;
constexpr std::uint32_t kCentralHeader = 0x02014B50;
constexpr std::uint32_t kEndRecord = 0x06054B50;
constexpr std::uint32_t kZip64EndRecord = 0x06064B50;
constexpr std::uint32_t kZip64Locator = 0x07064B50;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kMaxComment = 0xFFFF;

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t le32(const std::uint8_t* p) { return le16(p) | (static_cast<std::uint32_t>(le16(p + 2)) << 16); }
std::uint64_t le64(const std::uint8_t* p) { return le32(p) | (static_cast<std::uint64_t>(le32(p + 4)) << 32); }

class Reader {
public:
    explicit Reader(std::FILE* file) : file_(file) {
        // If the size cannot be found it stays 0, and findDirectory then reports that there is no
        // end record.
        if (os::seekFile(file_, 0, SEEK_END) == 0)
            size_ = static_cast<std::uint64_t>(std::max<std::int64_t>(0, ftello(file_)));
    }
    std::uint64_t size() const { return size_; }
    bool read(std::uint64_t offset, std::size_t count, std::vector<std::uint8_t>& out) {
        // Written as a subtraction because offset + count could wrap for a huge 64-bit offset
        // taken from the file.
        if (offset > size_ || count > size_ - offset)
            return false;
        out.resize(count);
        return os::seekFile(file_, static_cast<std::int64_t>(offset), SEEK_SET) == 0 &&
               (count == 0 || std::fread(out.data(), 1, count, file_) == count);
    }

private:
    std::FILE* file_;
    std::uint64_t size_ = 0;
};

struct Directory {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t count = 0;
};

// For faults of the directory as a whole. Faults of one entry are reported without it, so that the
// caller can name the entry.
bool fail(LocalHeaderProblem& problem, const char16_t* reason) {
    problem.directoryUnreadable = true;
    problem.reason = reason;
    return false;
}

// The last end record whose comment reaches no further than the file's end, as the library finds it.
bool findDirectory(Reader& in, Directory& dir, LocalHeaderProblem& problem) {
    const std::uint64_t tail = std::min<std::uint64_t>(in.size(), kEndRecordSize + kMaxComment);
    std::vector<std::uint8_t> bytes;
    if (tail < kEndRecordSize || !in.read(in.size() - tail, static_cast<std::size_t>(tail), bytes))
        return fail(problem, u"The archive has no end of central directory record");
    const std::uint64_t base = in.size() - tail;
    // Walks backwards from the last place where a whole record fits: with 100 bytes read, i starts
    // at 78. The decrement inside the condition lets the unsigned index reach 0 without wrapping.
    for (std::size_t i = bytes.size() - kEndRecordSize + 1; i-- > 0;) {
        const std::uint8_t* p = &bytes[i];
        // The signature bytes may also occur by chance or inside a comment; a match whose comment
        // would run past the end of the file is passed over.
        if (le32(p) != kEndRecord || i + kEndRecordSize + le16(p + 20) > bytes.size())
            continue;
        dir = {le32(p + 16), le32(p + 12), le16(p + 10)};
        const std::uint64_t at = base + i;
        // The zip64 end record stands for this one when a locator precedes it, as the library reads
        // it; without one the values hold as they are (an archive of exactly 65535 entries may
        // state that count without zip64 records).
        std::vector<std::uint8_t> locator, record;
        // The locator is 20 bytes long, stands directly before the end record and holds the zip64
        // record's file offset at byte 8.
        if (at >= 20 && in.read(at - 20, 20, locator) && le32(locator.data()) == kZip64Locator) {
            if (!in.read(le64(locator.data() + 8), 56, record) || le32(record.data()) != kZip64EndRecord)
                return fail(problem, u"The archive's zip64 end of central directory record cannot be read");
            dir = {le64(record.data() + 48), le64(record.data() + 40), le64(record.data() + 32)};
        }
        // Guarantees that offset + size cannot overflow when checkLocalHeaders computes the end.
        if (dir.offset > in.size() || dir.size > in.size() - dir.offset)
            return fail(problem, u"The central directory lies outside the archive");
        return true;
    }
    return fail(problem, u"The archive has no end of central directory record");
}

// The local header offset of a record, from its zip64 extra field when the 32-bit field is full.
bool localOffsetOf(const std::uint8_t* record, const std::uint8_t* extra, std::size_t extraSize, std::uint64_t& offset) {
    offset = le32(record + 42);
    if (offset != 0xFFFFFFFF)
        return true;
    for (std::size_t at = 0; at + 4 <= extraSize;) {
        const std::uint16_t id = le16(extra + at);
        const std::size_t length = le16(extra + at + 2);
        // A block that claims more than the remaining extra data makes the record damaged, and so
        // does a full 32-bit offset without any zip64 block.
        if (at + 4 + length > extraSize)
            return false;
        if (id == 0x0001) {
            // Present in this order, each only when its 32-bit field is full.
            std::size_t field = at + 4;
            // If both 32-bit sizes are full, the two 8-byte values come first and the offset
            // starts 20 bytes into the block: 4 of header and 16 of sizes.
            if (le32(record + 24) == 0xFFFFFFFF) field += 8;
            if (le32(record + 20) == 0xFFFFFFFF) field += 8;
            if (field + 8 > at + 4 + length)
                return false;
            offset = le64(extra + field);
            return true;
        }
        at += 4 + length;
    }
    return false;
}

} // namespace

bool checkLocalHeaders(std::FILE* file, std::size_t entryCount, LocalHeaderProblem& problem) {
    Reader in(file);
    Directory dir;
    if (!findDirectory(in, dir, problem))
        return false;
    // entryCount is the caller's number. Unless both agree, an index reported here could point at
    // the wrong entry of its list.
    if (dir.count != entryCount)
        return fail(problem, u"The central directory does not hold the number of entries its end record states");
    // Record by record, so that memory stays small whatever the directory claims.
    std::vector<std::uint8_t> record, local;
    std::uint64_t at = dir.offset;
    const std::uint64_t end = dir.offset + dir.size;
    for (std::size_t index = 0; index < entryCount; ++index) {
        // at never passes end, since it advances only by lengths checked against it, so the
        // unsigned difference cannot wrap.
        if (end - at < kCentralHeaderSize || !in.read(at, kCentralHeaderSize, record) || le32(record.data()) != kCentralHeader)
            return fail(problem, u"The central directory is damaged");
        const std::size_t nameSize = le16(&record[28]), extraSize = le16(&record[30]), commentSize = le16(&record[32]);
        const std::size_t variable = nameSize + extraSize + commentSize;
        // Reads the record again from its start, now with name, extra field and comment, so the
        // fixed offsets still hold. The three lengths were copied out before, because this read
        // refills the buffer.
        if (end - at - kCentralHeaderSize < variable || !in.read(at, kCentralHeaderSize + variable, record))
            return fail(problem, u"The central directory is damaged");
        std::uint64_t offset = 0;
        if (!localOffsetOf(record.data(), record.data() + kCentralHeaderSize + nameSize, extraSize, offset))
            return fail(problem, u"The central directory is damaged");
        problem.entryIndex = index;
        if (!in.read(offset, kLocalHeaderSize, local) || le32(local.data()) != kLocalHeader) {
            problem.reason = u"The entry's local header is missing";
            return false;
        }
        // The method stands at byte 8 of a local header but at byte 10 of a directory record,
        // which has an additional version field in front.
        if (le16(&local[8]) != le16(&record[10])) {
            problem.reason = u"The entry's local header and its central directory record name different compression methods";
            return false;
        }
        at += kCentralHeaderSize + variable;
    }
    return true;
}

} // namespace zipkit
