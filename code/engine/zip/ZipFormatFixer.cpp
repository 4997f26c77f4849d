/*
 * Walks the records of a zip archive and overwrites the flag word of matching entries where it
 * stands. fix opens the file, searches for the end record from the back, takes the directory's
 * start from it and then reads one signature after another, each record being consumed according
 * to its own length. The helpers share file_ and its position: a record's handler starts just
 * after the four signature bytes and must leave the position at the next signature. Failures go
 * through fail, which closes the file and throws.
 */
#include "engine/zip/ZipFormatFixer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/errors/Exception.h"
#include "platform/os/Files.h"

namespace {

// The signatures are values as le32 reads them, low byte first: the bytes "P", "K", 3, 4 (0x50,
// 0x4B, 0x03, 0x04) give 0x04034B50.
constexpr std::uint32_t kLocalHeader = 0x04034B50;
constexpr std::uint32_t kCentralHeader = 0x02014B50;
constexpr std::uint32_t kDigitalSignature = 0x05054B50;
constexpr std::uint32_t kEndRecord = 0x06054B50;
constexpr std::uint32_t kZip64EndRecord = 0x06064B50;
constexpr std::uint32_t kZip64Locator = 0x07064B50;
constexpr std::uint32_t kInZip64Record = 0xFFFFFFFF;
// Binary 110, so bits 1 and 2 are set. writeFlag stores the whole 16-bit word, so the other bits
// of the entry's old flags are cleared as well.
constexpr std::uint16_t kOleFlag = 6;

const char16_t* const kOpenFailed = u"Failed to open file for zip format fixing.";
const char16_t* const kParseFailed = u"Failed to fix zip format; unable to parse the file.";
const char16_t* const kUnknown = u"Failed to fix zip format; unknown error.";
const char16_t* const kDirectoryFlag = u"Failed to fix zip format; unable to modify flag in directory entry.";
const char16_t* const kSeekLocal = u"Failed to fix zip format; seek to local file header failed.";
const char16_t* const kLocalFlag = u"Failed to fix zip format; unable to modify flag in local file header.";

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// The cast comes before the shift: le16's result would be promoted to a signed int, whose sign bit
// a shift by 16 could reach.
std::uint32_t le32(const std::uint8_t* p) { return le16(p) | (static_cast<std::uint32_t>(le16(p + 2)) << 16); }
std::uint64_t le64(const std::uint8_t* p) { return le32(p) | (static_cast<std::uint64_t>(le32(p + 4)) << 32); }

} // namespace

ZipFormatFixer::~ZipFormatFixer() {
    if (file_)
        std::fclose(file_);
}

// Also called when opening failed, hence the test for null. file_ is cleared so that the
// destructor does not close it a second time.
void ZipFormatFixer::fail(const char16_t* text) {
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    throw IOException(new StringErrorDetail(text));
}

// A count of zero succeeds without a read, so an empty name needs no special case in
// centralHeader.
void ZipFormatFixer::readExactly(void* buffer, std::size_t count, const char16_t* failure) {
    if (count > 0 && std::fread(buffer, 1, count, file_) != count)
        fail(failure);
}

void ZipFormatFixer::seekTo(std::int64_t position, const char16_t* failure) {
    if (position < 0 || fseeko(file_, static_cast<off_t>(position), SEEK_SET) != 0)
        fail(failure);
}

std::int64_t ZipFormatFixer::position() { return static_cast<std::int64_t>(ftello(file_)); }

// Moves to the last byte to be skipped and reads it, so a skip past the end of the file fails.
void ZipFormatFixer::skip(std::uint64_t count) {
    if (count == 0)
        return;
    // The count can be any 64-bit value when it comes from a Zip64 end record; this keeps the sum
    // below from overflowing.
    if (count > static_cast<std::uint64_t>(INT64_MAX - position()))
        fail(kParseFailed);
    // A skip of 10 from position 100 seeks to 109 and reads one byte, which leaves the position at
    // 110.
    seekTo(position() + static_cast<std::int64_t>(count) - 1, kParseFailed);
    std::uint8_t byte;
    readExactly(&byte, 1, kParseFailed);
}

// The last position from size - 4 down to 1 that holds the end record's signature, or -1.
std::int64_t ZipFormatFixer::findEndRecord() {
    if (fseeko(file_, 0, SEEK_END) != 0)
        fail(kParseFailed);
    const std::int64_t size = position();
    constexpr std::int64_t kPiece = 65536;
    std::vector<std::uint8_t> buffer(kPiece + 3);
    std::int64_t end = size; // bytes [start, end) are examined per round, overlapping by 3
    while (end > 4) {
        // For a size of 100000 the first round covers 34461 to 99999 and the second 1 to 34463.
        // The second round's last candidate is 34460, so a signature that straddles the boundary
        // is found and no position is tested twice.
        const std::int64_t start = std::max<std::int64_t>(1, end - kPiece - 3);
        const std::size_t length = static_cast<std::size_t>(end - start);
        seekTo(start, kParseFailed);
        readExactly(buffer.data(), length, kParseFailed);
        for (std::size_t i = length - 4 + 1; i-- > 0;)
            if (le32(&buffer[i]) == kEndRecord)
                return start + static_cast<std::int64_t>(i);
        end = start + 3;
        if (start == 1)
            break;
    }
    return -1;
}

// Where the directory starts in an archive whose end record leaves that to its Zip64 end record
// (more than 65535 entries, or past 4 GiB): the Zip64 locator just before the end record points at
// that record.
std::int64_t ZipFormatFixer::zip64DirectoryStart(std::int64_t endRecord) {
    std::uint8_t locator[20];
    // With fewer than 20 bytes before the end record the position is negative, which seekTo turns
    // into a failure.
    seekTo(endRecord - static_cast<std::int64_t>(sizeof locator), kParseFailed);
    readExactly(locator, sizeof locator, kParseFailed);
    const std::uint64_t recordAt = le64(locator + 8);
    // The bound also makes the cast to a signed position below valid, since endRecord is itself a
    // valid one.
    if (le32(locator) != kZip64Locator || recordAt > static_cast<std::uint64_t>(endRecord))
        fail(kParseFailed);
    std::uint8_t record[56];
    seekTo(static_cast<std::int64_t>(recordAt), kParseFailed);
    readExactly(record, sizeof record, kParseFailed);
    const std::uint64_t start = le64(record + 48);
    if (le32(record) != kZip64EndRecord || start > recordAt)
        fail(kParseFailed);
    return static_cast<std::int64_t>(start);
}

void ZipFormatFixer::writeFlag(const char16_t* failure) {
    const std::uint8_t bytes[2] = {kOleFlag & 0xFF, kOleFlag >> 8};
    // The flush reports a failed write here, and a stream open for update needs it, or a seek,
    // between a write and the next read.
    if (std::fwrite(bytes, 1, 2, file_) != 2 || std::fflush(file_) != 0)
        fail(failure);
}

void ZipFormatFixer::localHeader() {
    // The signature is already consumed, so offsets into fixed are the format's header offsets
    // less 4: the flags at 6 are at 2, the compressed size at 18 is at 14.
    std::uint8_t fixed[26];
    readExactly(fixed, sizeof fixed, kParseFailed);
    const std::uint16_t flags = le16(fixed + 2);
    const std::uint32_t compressedSize = le32(fixed + 14);
    skip(le16(fixed + 22)); // name
    skip(le16(fixed + 24)); // extra field
    skip(compressedSize);
    if (flags & 8) {
        std::uint8_t descriptor[12];
        readExactly(descriptor, sizeof descriptor, kParseFailed);
    }
}

void ZipFormatFixer::centralHeader() {
    const std::int64_t fixedPosition = position();
    std::uint8_t fixed[42];
    readExactly(fixed, sizeof fixed, kParseFailed);
    std::vector<char> name(le16(fixed + 24));
    readExactly(name.data(), name.size(), kParseFailed);
    skip(le16(fixed + 26)); // extra field
    skip(le16(fixed + 28)); // comment
    // Remembered because patching moves the position away twice; the walk must go on from the
    // record after this one.
    const std::int64_t after = position();
    const std::uint32_t localOffset = le32(fixed + 38);

    // The name is compared as a zero-terminated string.
    const std::string text(name.data(), std::find(name.begin(), name.end(), '\0') - name.begin());
    if (text.find("oleObject") == std::string::npos)
        return;
    // The flags are at byte 8 of the directory header, hence 4 bytes past the end of its
    // signature.
    seekTo(fixedPosition + 4, kDirectoryFlag);
    writeFlag(kDirectoryFlag);
    seekTo(after, kDirectoryFlag);

    seekTo(localOffset, kSeekLocal);
    std::uint8_t signature[4];
    readExactly(signature, 4, kLocalFlag);
    // Proves that the offset really leads to a local header before two bytes there are
    // overwritten.
    if (le32(signature) != kLocalHeader)
        fail(kLocalFlag);
    seekTo(static_cast<std::int64_t>(localOffset) + 6, kLocalFlag);
    writeFlag(kLocalFlag);
    seekTo(after, kLocalFlag);
}

void ZipFormatFixer::fix() {
    file_ = os::openFile(path_, "rb+");
    if (!file_)
        fail(kOpenFailed);
    std::uint8_t signature[4];
    readExactly(signature, 4, kParseFailed);
    // The file must start with an entry. An archive without entries starts with its end record and
    // fails here.
    if (le32(signature) != kLocalHeader)
        fail(kUnknown);

    std::int64_t start = 0;
    const std::int64_t endRecord = findEndRecord();
    if (endRecord >= 0) {
        seekTo(endRecord + 4, kParseFailed);
        std::uint8_t record[18];
        readExactly(record, sizeof record, kParseFailed);
        // The position is set anew below, so this serves as a check that the file holds the whole
        // archive comment.
        skip(le16(record + 16));
        start = le32(record + 12);
        if (start == kInZip64Record)
            start = zip64DirectoryStart(endRecord);
    }
    seekTo(start, kParseFailed);
    for (;;) {
        readExactly(signature, 4, kParseFailed);
        const std::uint32_t value = le32(signature);
        if (value == kLocalHeader) {
            localHeader();
        } else if (value == kCentralHeader) {
            centralHeader();
        } else if (value == kZip64EndRecord) {
            std::uint8_t size[8];
            readExactly(size, sizeof size, kParseFailed);
            // The size field counts the bytes after itself: a record of 56 bytes states 44, which
            // is 56 less the signature and these 8 bytes.
            skip(le64(size));
        } else if (value == kZip64Locator) {
            std::uint8_t locator[16];
            readExactly(locator, sizeof locator, kParseFailed);
        } else if (value == kDigitalSignature) {
            std::uint8_t length[2];
            readExactly(length, 2, kParseFailed);
            skip(le16(length));
        } else if (value == kEndRecord) {
            std::uint8_t record[18];
            readExactly(record, sizeof record, kParseFailed);
            skip(le16(record + 16));
            // The one way out of the loop without an exception.
            break;
        } else {
            fail(kUnknown);
        }
    }
    // writeFlag has flushed each patch already, so no written data is waiting for this close.
    std::fclose(file_);
    file_ = nullptr;
}
