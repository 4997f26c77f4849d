/*
 * Builds a new zip archive from files on disk, with Deflate or stored data and optional
 * traditional encryption. create opens a temporary file beside the target and returns a Handle;
 * each addFile appends one entry's header and data and keeps an EntryRecord; close writes the
 * central directory from those records, then puts the file in the target's place. discard, or a
 * failed close, deletes the temporary file instead. The Handle carries the state between calls,
 * above all written, the offset at which the next entry or the directory begins. An entry that
 * fails is rewound and gets no record, so the entries before it stay usable.
 */
#include "engine/zip/ZipWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include <zlib.h>

#include "platform/os/Files.h"
#include "platform/os/LiveTemporary.h"
#include "platform/os/Random.h"
#include "platform/os/Text.h"
#include "utils/PathUtils.h"

namespace {

constexpr int kHandleKind = 2;
constexpr std::uint16_t kVersionMadeBy = 0x0B17;
// Version 2.0 of the format, which covers Deflate and traditional encryption.
constexpr std::uint16_t kVersionNeeded = 20;
constexpr std::size_t kPiece = 16384;
// Applied twice in addFile: to the UTF-16 units of the name given and to the bytes of the encoded
// name. A name of 100 Chinese characters passes the first test, but its 300 bytes of UTF-8 fail
// the second.
constexpr std::size_t kMaxName = 259;
constexpr std::uint64_t kLimit = 0xFFFFFFFFu; // no Zip64
constexpr std::size_t kMaxEntries = 0xFFFF;
// Two bytes of tag, two of length, one of flags and three times of four bytes: 2 + 2 + 1 + 12 =
// 17. The central form has one time: 2 + 2 + 1 + 4 = 9. Both must match what the header functions
// append.
constexpr std::uint16_t kLocalExtraLength = 17;
constexpr std::uint16_t kCentralExtraLength = 9;

// General purpose bits: 3 sizes follow in a data descriptor, 0 encrypted, 11 name in UTF-8.
constexpr std::uint16_t kFlagEncrypted = 0x0001;
constexpr std::uint16_t kFlagDataDescriptor = 0x0008;
constexpr std::uint16_t kFlagUtf8Name = 0x0800;

// What one entry's two headers are made from. addFile fills it before the data is written and
// corrects the CRC and sizes afterwards; close reads it again for the directory.
struct EntryRecord {
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t dosTime = 0, dosDate = 0;
    std::uint32_t crc = 0;
    // The compressed size includes the 12-byte encryption header when there is one.
    std::uint32_t compressedSize = 0, uncompressedSize = 0;
    std::uint32_t externalAttributes = 0;
    std::uint32_t localOffset = 0;
    std::string name; // OEM code page, or UTF-8 with kFlagUtf8Name
    std::uint32_t mtime = 0, atime = 0, ctime = 0;
};

// The name as stored: in code page 437 when that holds it exactly (what every reader expects of
// a name without the UTF-8 flag), otherwise in UTF-8 with the flag, so no character becomes "?".
// A name taken from a file name whose bytes are not UTF-8 keeps those bytes, without the flag.
bool encodeName(std::u16string_view name, EntryRecord& e) {
    bool lossy = false;
    if (auto oem = os::toCodePage(name, os::CodePage::Oem437, &lossy); oem && !lossy) {
        e.name = std::move(*oem);
        return true;
    }
    if (auto utf8 = os::utf16ToUtf8(name)) {
        e.name = std::move(*utf8);
        e.flags |= kFlagUtf8Name;
        return true;
    }
    auto bytes = os::utf16EscapedToBytes(name);
    if (!bytes)
        return false;
    e.name = std::move(*bytes);
    return true;
}

// Names compared as extracting tools on case-insensitive file systems see them.
std::u16string foldedName(std::u16string_view name) {
    std::u16string folded(name);
    for (auto& c : folded)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 0x20);
    return folded;
}

void put16(std::string& s, std::uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& s, std::uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// Takes 30 bytes plus the name plus kLocalExtraLength. addFile relies on that length, and on its
// being the same when the header is built a second time to overwrite the first.
std::string localHeader(const EntryRecord& e) {
    std::string h;
    put32(h, 0x04034B50);
    put16(h, kVersionNeeded);
    put16(h, e.flags);
    put16(h, e.method);
    put16(h, e.dosTime);
    put16(h, e.dosDate);
    put32(h, e.crc);
    put32(h, e.compressedSize);
    put32(h, e.uncompressedSize);
    put16(h, static_cast<std::uint32_t>(e.name.size()));
    put16(h, kLocalExtraLength);
    h += e.name;
    put16(h, 0x5455); // extended timestamp
    put16(h, 13);
    // Bits 0 to 2 announce modification, access and creation time, in the order in which they
    // follow.
    h.push_back(7);
    put32(h, e.mtime);
    put32(h, e.atime);
    put32(h, e.ctime);
    return h;
}

// Takes 46 bytes plus the name plus kCentralExtraLength, the sum that addFile reserves for the
// entry as thisCentral.
std::string centralHeader(const EntryRecord& e) {
    std::string h;
    put32(h, 0x02014B50);
    put16(h, kVersionMadeBy);
    put16(h, kVersionNeeded);
    put16(h, e.flags);
    put16(h, e.method);
    put16(h, e.dosTime);
    put16(h, e.dosDate);
    put32(h, e.crc);
    put32(h, e.compressedSize);
    put32(h, e.uncompressedSize);
    put16(h, static_cast<std::uint32_t>(e.name.size()));
    put16(h, kCentralExtraLength);
    put16(h, 0); // comment
    put16(h, 0); // disk
    put16(h, 0); // internal attributes
    put32(h, e.externalAttributes);
    put32(h, e.localOffset);
    h += e.name;
    put16(h, 0x5455);
    put16(h, 5);
    // The flags repeat those of the local header, although the central form of this field carries
    // the modification time alone.
    h.push_back(7);
    put32(h, e.mtime);
    return h;
}

// DOS date and time in local time, as zip readers show them; clamped to the format's range.
void dosDateTime(std::int64_t seconds, std::uint16_t& date, std::uint16_t& time) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm) || tm.tm_year < 80) {
        // Month 1, day 1 of year 0, which is 1980; a date of plain zero would have no valid month
        // or day.
        date = (1 << 5) | 1;
        time = 0;
        return;
    }
    if (tm.tm_year > 207) {
        // 31 December 2107, 23:59:58, the last moment that seven bits of year and two-second steps
        // can express.
        date = static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31);
        time = static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29);
        return;
    }
    // 15 March 2024, 14:30:45 gives the date (44 << 9) | (3 << 5) | 15 = 22639 and the time (14 <<
    // 11) | (30 << 5) | 22 = 29654; the odd second is lost, so readers show 44.
    date = static_cast<std::uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    time = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

// True for extensions of formats that are compressed already, where Deflate would gain little.
// Upper case matches too, and just the last extension counts: "a.tar.GZ" is stored as ".gz".
bool storedByName(std::u16string_view name) {
    const std::size_t dot = name.find_last_of(u'.');
    if (dot == std::u16string_view::npos)
        return false;
    std::u16string ext(name.substr(dot));
    for (auto& c : ext)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 0x20);
    for (const char16_t* known : {u".z", u".zip", u".zoo", u".arc", u".lzh", u".arj", u".gz", u".tgz"})
        if (ext == known)
            return true;
    return false;
}

// A Windows program: "MZ", and at the offset stored at byte 60 the letters PE, NE, LE or MZ
// followed by two zero bytes.
bool isExecutable(std::FILE* f, std::int64_t size) {
    if (size <= 40)
        return false;
    std::uint8_t head[64];
    if (std::fread(head, 1, sizeof head, f) != sizeof head || head[0] != 'M' || head[1] != 'Z')
        return false;
    const std::uint32_t offset = head[60] | (head[61] << 8) | (head[62] << 16) | (static_cast<std::uint32_t>(head[63]) << 24);
    // The sum is made in 64 bits, so an offset near 4 GiB cannot wrap round and pass the test.
    if (static_cast<std::int64_t>(offset) + 52 >= size || fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0)
        return false;
    std::uint8_t sig[4];
    if (std::fread(sig, 1, 4, f) != 4)
        return false;
    const std::uint32_t v = sig[0] | (sig[1] << 8) | (sig[2] << 16) | (static_cast<std::uint32_t>(sig[3]) << 24);
    return v == 0x00004550 || v == 0x0000454E || v == 0x0000454C || v == 0x00005A4D;
}

// The traditional PKWARE stream cipher of the zip format's application note.
class TraditionalCipher {
public:
    explicit TraditionalCipher(std::string_view password) {
        for (char c : password)
            update(static_cast<std::uint8_t>(c));
    }
    std::uint8_t encrypt(std::uint8_t plain) {
        const std::uint32_t t = (keys_[2] | 2) & 0xFFFF;
        const std::uint8_t k = static_cast<std::uint8_t>((t * (t ^ 1u)) >> 8);
        // The keys advance with the plain byte, after the key byte was taken: a reader has the
        // plain byte just then, once it has decrypted it.
        update(plain);
        return plain ^ k;
    }
    // Works in place, so the caller's plain data is gone afterwards.
    void encrypt(char* data, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            data[i] = static_cast<char>(encrypt(static_cast<std::uint8_t>(data[i])));
    }

private:
    static std::uint32_t crcByte(std::uint32_t crc, std::uint8_t b) { return get_crc_table()[(crc ^ b) & 0xFF] ^ (crc >> 8); }
    void update(std::uint8_t c) {
        keys_[0] = crcByte(keys_[0], c);
        keys_[1] = (keys_[1] + (keys_[0] & 0xFF)) * 134775813u + 1;
        keys_[2] = crcByte(keys_[2], static_cast<std::uint8_t>(keys_[1] >> 24));
    }
    // Starting values fixed by the zip format; another set would make every entry unreadable.
    std::uint32_t keys_[3] = {0x12345678u, 0x23456789u, 0x34567890u};
};

} // namespace

// Everything one archive needs between create and close. Destroying it deletes the temporary file
// unless close has cleared tempPath.
struct ZipWriter::Handle {
    int kind = kHandleKind;
    std::string password; // empty when none
    std::FILE* file = nullptr;
    std::u16string targetPath, tempPath;
    os::LiveTemporary live; // the temporary sibling, while it is ours
    // Offset of the next byte to be written. It takes the place of asking the file, and after an
    // abandoned entry it returns to that entry's start.
    std::uint64_t written = 0;
    // Set when a seek fails, since the file position is then unknown. addFile refuses further
    // entries from then on; close can still finish the archive with those recorded.
    int failure = 0;
    bool closed = false;
    std::vector<EntryRecord> entries;
    std::vector<std::u16string> heldFiles; // whose bits the archive may not pass
    std::set<std::u16string> entryNames; // folded, of the entries written
    std::uint64_t centralSize = 0; // bytes the central directory will take
    std::unique_ptr<z_stream> deflater;
    std::vector<char> outBuffer = std::vector<char>(kPiece);

    ~Handle() {
        if (deflater)
            deflateEnd(deflater.get());
        if (file)
            std::fclose(file);
        live.release();
        if (!tempPath.empty())
            os::deleteFile(tempPath);
    }

    // The name, or when an entry already has it, the first free "stem(N).ext" in its folder: two
    // files of one name from different folders must not become one entry on extraction.
    std::u16string freeName(const std::u16string& name) const {
        if (!entryNames.count(foldedName(name)))
            return name;
        const std::u16string folder = qvutils::parent(name), stem = qvutils::stem(name), ext = qvutils::extension(name);
        for (int n = 1;; ++n) {
            const std::string number = std::to_string(n);
            std::u16string candidate =
                qvutils::join(folder, stem + u"(" + std::u16string(number.begin(), number.end()) + u")" + ext);
            if (!entryNames.count(foldedName(candidate)))
                return candidate;
        }
    }

    // Counts the bytes when all of them were written. After a partial write the file position is
    // ahead of written, so the caller must rewind or give up.
    bool write(const void* data, std::size_t n) {
        if (n == 0)
            return true;
        if (os::writeBytes(file, data, n) != n)
            return false;
        written += n;
        return true;
    }
};

ZipWriter::Handle* ZipWriter::create(const std::u16string& path, const char* password) {
    if (path.empty())
        return nullptr;
    auto handle = std::make_unique<Handle>();
    // Written beside the target and moved into place by close, so an existing file is replaced
    // only by a complete archive.
    const std::u16string parent = qvutils::parent(path);
    // A bare file name has no parent; its temporary file goes into the current folder.
    const std::u16string folder = parent.empty() ? std::u16string(u".") : parent;
    if (os::getTempFileName(folder, u"trm", handle->tempPath) != os::ERROR_SUCCESS_) {
        // Without a file of our own the destructor must find no path to delete.
        handle->tempPath.clear();
        return nullptr;
    }
    handle->live = os::LiveTemporary(handle->tempPath, os::LiveTemporary::Kind::File);
    handle->file = os::openFile(handle->tempPath, "wb");
    if (!handle->file)
        return nullptr;
    handle->targetPath = path;
    // A null password and an empty one both leave the archive unencrypted.
    if (password)
        handle->password = password;
    // The caller owns the handle from here and must pass it to close or discard.
    return handle.release();
}

// Returns ResultOk once the entry is complete and recorded. The checks up to the size limit write
// nothing to the archive; a later failure goes through abandon or, where a seek fails, puts the
// handle into its failed state.
int ZipWriter::addFile(Handle* h, const std::u16string& entryName, const std::u16string& sourcePath) {
    if (!h)
        return ResultBadArgument;
    if (h->kind != kHandleKind)
        return ResultNotAWriter;
    if (h->failure)
        return ResultFailedState;
    if (h->closed)
        return ResultClosed;
    if (entryName.empty() || entryName.size() > kMaxName || sourcePath.empty())
        return ResultBadArgument;
    std::u16string name = entryName;
    for (auto& c : name)
        if (c == u'\\')
            c = u'/';
    // Chosen after the slashes are unified, so that "a\x.txt" and "a/x.txt" are seen as the same
    // name.
    name = h->freeName(name);
    const bool stored = storedByName(name);
    const bool encrypted = !h->password.empty();

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> source(os::openFile(sourcePath, "rb"), &std::fclose);
    os::FileInfo info;
    if (!source || os::fileInfo(sourcePath, info) != os::ERROR_SUCCESS_ || info.isDirectory)
        return ResultOpenFailed;
    h->heldFiles.push_back(sourcePath);
    const std::uint64_t size = static_cast<std::uint64_t>(info.size);
    const bool executable = isExecutable(source.get(), info.size);
    // isExecutable has moved the position; without this the entry would lack its first bytes.
    if (fseeko(source.get(), 0, SEEK_SET) != 0)
        return ResultOpenFailed;

    EntryRecord e;
    if (!encodeName(name, e) || e.name.empty() || e.name.size() > kMaxName)
        return ResultBadArgument;
    e.method = stored ? 0 : 8;
    // |= keeps the UTF-8 flag that encodeName may have set. The descriptor bit is provisional: an
    // entry without encryption loses it once its header can be completed.
    e.flags |= kFlagDataDescriptor | (encrypted ? kFlagEncrypted : 0);
    e.mtime = static_cast<std::uint32_t>(info.modifiedNs / 1000000000);
    e.atime = static_cast<std::uint32_t>(info.accessedNs / 1000000000);
    e.ctime = e.mtime; // no creation time on this system
    dosDateTime(info.modifiedNs / 1000000000, e.dosDate, e.dosTime);
    // A regular file with owner permissions: read, write unless read-only, execute for a program.
    // The mode fills the upper half and the DOS attributes the lower: a plain writable file gets
    // 0x81800020, a read-only one 0x81000021.
    const std::uint32_t unixMode = 0x8000 | 0x0100 | (info.isReadOnly ? 0 : 0x0080) | (executable ? 0x0040 : 0);
    e.externalAttributes = (unixMode << 16) | 0x20 | (info.isReadOnly ? 0x01 : 0);
    const std::uint32_t header = encrypted ? 12 : 0;

    // No Zip64: refuse what could pass 4 GiB before writing a byte of it.
    const std::uint64_t worstData = size + (size >> 11) + 1024 + header + (encrypted ? 16 : 0);
    const std::uint64_t thisCentral = 46 + e.name.size() + kCentralExtraLength;
    // Testing size first keeps the sum from overflowing. The sum covers this entry's local header,
    // its data, the whole directory including this entry, and the 22-byte end record, so close
    // cannot exceed the 32-bit fields either.
    if (h->entries.size() >= kMaxEntries || size >= kLimit ||
        h->written + 30 + e.name.size() + kLocalExtraLength + worstData + h->centralSize + thisCentral + 22 > kLimit)
        return ResultTooLarge;
    e.uncompressedSize = static_cast<std::uint32_t>(size);
    e.compressedSize = stored ? static_cast<std::uint32_t>(size + header) : 0;
    e.localOffset = static_cast<std::uint32_t>(h->written);

    // A failed write rewinds to the entry's start, so the next entry overwrites the remains.
    auto abandon = [&](int code) {
        // Without a known position nothing more can be appended, so this failure is kept in the
        // handle and replaces the code passed in.
        if (os::seekFile(h->file, e.localOffset, SEEK_SET) != 0) {
            h->failure = ResultSeekFailed;
            return ResultSeekFailed;
        }
        h->written = e.localOffset;
        return code;
    };

    if (!h->write(localHeader(e).data(), 30 + e.name.size() + kLocalExtraLength))
        return abandon(ResultWriteFailed);

    const std::uint64_t dataStart = h->written; // the encryption header counts as compressed data
    std::unique_ptr<TraditionalCipher> cipher;
    if (encrypted) {
        // Made anew for each entry because a reader starts from the password again at each entry.
        cipher = std::make_unique<TraditionalCipher>(h->password);
        char head[12];
        if (!os::randomBytes(head, sizeof head))
            return abandon(ResultWriteFailed);
        head[11] = static_cast<char>(e.dosTime >> 8); // check byte with a data descriptor
        // The header is encrypted as well, which carries the keys forward; the entry's data must
        // follow through the same cipher.
        cipher->encrypt(head, sizeof head);
        if (!h->write(head, sizeof head))
            return abandon(ResultWriteFailed);
    }

    z_stream* z = nullptr;
    if (!stored) {
        if (!h->deflater) {
            h->deflater = std::make_unique<z_stream>();
            *h->deflater = z_stream{};
            // Negative window bits give a raw Deflate stream, as zip entries require, without
            // zlib's own header and checksum. The stream is kept in the handle and reset for later
            // entries, which also clears what an abandoned entry left in it.
            if (deflateInit2(h->deflater.get(), 8, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
                h->deflater.reset();
                return abandon(ResultDeflateFailed);
            }
        } else if (deflateReset(h->deflater.get()) != Z_OK) {
            return abandon(ResultDeflateFailed);
        }
        z = h->deflater.get();
    }

    // Both methods write their data through here. The buffer passed in is overwritten when the
    // archive is encrypted.
    auto emit = [&](char* data, std::size_t n) {
        if (cipher)
            cipher->encrypt(data, n);
        return h->write(data, n);
    };
    std::vector<char> in(kPiece);
    uLong crc = crc32(0, nullptr, 0);
    std::uint64_t consumed = 0;
    bool atEnd = false;
    while (!atEnd) {
        // The size seen at opening bounds the entry: bytes appended meanwhile are not taken.
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, size - consumed));
        // A file of 40000 bytes is read as 16384, 16384 and 7232. An empty file is not read at
        // all, but still passes once through the loop.
        const std::size_t got = want ? std::fread(in.data(), 1, want, source.get()) : 0;
        if (got < want && std::ferror(source.get()))
            return abandon(ResultWriteFailed);
        consumed += got;
        // Taken over the plain data, so it must come before emit, which may encrypt this same
        // buffer.
        crc = crc32(crc, reinterpret_cast<const Bytef*>(in.data()), static_cast<uInt>(got));
        // Reaching the expected size ends the loop in the same round, so the last piece goes to
        // deflate with Z_FINISH. A short read without an error means the file has become smaller.
        atEnd = got < want || consumed == size;
        if (stored) {
            if (got && !emit(in.data(), got))
                return abandon(ResultStoredSizeMismatch);
            continue;
        }
        z->next_in = reinterpret_cast<Bytef*>(in.data());
        z->avail_in = static_cast<uInt>(got);
        int rc;
        do {
            z->next_out = reinterpret_cast<Bytef*>(h->outBuffer.data());
            z->avail_out = static_cast<uInt>(h->outBuffer.size());
            rc = deflate(z, atEnd ? Z_FINISH : Z_NO_FLUSH);
            // Z_BUF_ERROR is let through: it means that no progress was possible, as when the
            // previous call filled the buffer exactly and nothing was left over.
            if (rc == Z_STREAM_ERROR)
                return abandon(ResultDeflateFailed);
            const std::size_t produced = h->outBuffer.size() - z->avail_out;
            if (produced && !emit(h->outBuffer.data(), produced))
                return abandon(ResultWriteFailed);
        } while (z->avail_out == 0 || (atEnd && rc != Z_STREAM_END));
    }
    source.reset();

    e.crc = static_cast<std::uint32_t>(crc);
    const std::uint64_t compressed = h->written - dataStart;
    // A stored entry must hold exactly the size announced for it. A deflated entry whose file
    // shrank is accepted, with the number of bytes really read as its size.
    if (stored && consumed != size) {
        // The file shrank while it was read.
        if (encrypted)
            return abandon(ResultHeaderMismatch);
        return abandon(ResultStoredSizeMismatch);
    }
    e.compressedSize = static_cast<std::uint32_t>(compressed);
    e.uncompressedSize = static_cast<std::uint32_t>(consumed);
    // The check byte in the encryption header was taken from the time, which goes with the
    // descriptor bit. The entry therefore keeps that bit and gets its CRC and sizes in a
    // descriptor behind the data.
    if (encrypted) {
        std::string descriptor;
        put32(descriptor, 0x08074B50);
        put32(descriptor, e.crc);
        put32(descriptor, e.compressedSize);
        put32(descriptor, e.uncompressedSize);
        if (!h->write(descriptor.data(), descriptor.size()))
            return abandon(ResultWriteFailed);
    } else {
        // The CRC and sizes now go into the local header itself, so the bit must be cleared or
        // readers would expect a descriptor.
        e.flags &= ~kFlagDataDescriptor;
        const std::string patched = localHeader(e);
        if (os::seekFile(h->file, e.localOffset, SEEK_SET) != 0) {
            h->failure = ResultSeekFailed;
            return ResultSeekFailed;
        }
        // Written without Handle::write, because these bytes replace earlier ones and must not
        // advance written.
        if (os::writeBytes(h->file, patched.data(), patched.size()) != patched.size())
            return abandon(ResultWriteFailed);
        // Back to the end of the data, where the next entry or the directory goes.
        if (os::seekFile(h->file, static_cast<std::int64_t>(h->written), SEEK_SET) != 0) {
            h->failure = ResultSeekFailed;
            return ResultSeekFailed;
        }
    }
    // The entry is recorded last, so a failure above leaves the directory, its reserved size and
    // the names in use as they were.
    h->centralSize += thisCentral;
    h->entries.push_back(std::move(e));
    h->entryNames.insert(foldedName(name));
    return ResultOk;
}

// Frees the handle whatever the result, so it must not be used again; a null handle or one of
// another kind is just refused. Success means that the finished archive has taken the target's
// place.
int ZipWriter::close(Handle* h) {
    if (!h)
        return ResultBadArgument;
    if (h->kind != kHandleKind)
        return ResultNotAWriter;
    std::unique_ptr<Handle> owner(h);
    int result = ResultOk;
    if (!h->closed) {
        // After a failed seek the file position is unknown: go back to the end of what was written.
        if (h->failure && os::seekFile(h->file, static_cast<std::int64_t>(h->written), SEEK_SET) != 0)
            result = ResultWriteFailed;
        // Taken before the directory is written, since write advances the offset.
        const std::uint64_t directoryOffset = h->written;
        std::uint64_t directorySize = 0;
        for (const auto& e : h->entries) {
            const std::string c = centralHeader(e);
            directorySize += c.size();
            // After a failure the remaining writes are skipped, but the file is still closed and
            // the temporary one removed.
            if (result == ResultOk && !h->write(c.data(), c.size()))
                result = ResultWriteFailed;
        }
        std::string end;
        put32(end, 0x06054B50);
        put16(end, 0);
        put16(end, 0);
        // The count appears twice, for this disk and for the whole archive, which are the same
        // here.
        put16(end, static_cast<std::uint32_t>(h->entries.size()));
        put16(end, static_cast<std::uint32_t>(h->entries.size()));
        put32(end, static_cast<std::uint32_t>(directorySize));
        put32(end, static_cast<std::uint32_t>(directoryOffset));
        put16(end, 0);
        if (result == ResultOk && !h->write(end.data(), end.size()))
            result = ResultWriteFailed;
        h->closed = true;
        // Drop the remains of an abandoned last entry past the end record.
        if (os::truncateAndSync(h->file, static_cast<std::int64_t>(h->written)) != os::ERROR_SUCCESS_)
            result = ResultWriteFailed;
        // Buffered data can still fail to reach the disk at this point, so the result counts
        // before the target is replaced.
        if (std::fclose(h->file) != 0)
            result = ResultWriteFailed;
        h->file = nullptr;
        if (result == ResultOk)
            h->live.release();
        if (result == ResultOk && os::placeArchive(h->tempPath, h->targetPath, true, h->heldFiles) == os::ERROR_SUCCESS_)
            h->tempPath.clear();
        else
            result = ResultWriteFailed;
    }
    return result;
}

// Gives up the archive: the handle's destructor deletes the temporary file and the target is not
// touched. Null is ignored.
void ZipWriter::discard(Handle* h) {
    if (h && h->kind == kHandleKind)
        delete h;
}
