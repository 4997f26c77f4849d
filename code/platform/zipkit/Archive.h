// The zip kit: an archive opened from a file, changed in memory (entries deleted, renamed,
// re-timed, files appended) and written back whole by writeAndClose. Nothing touches the file
// before writeAndClose, which writes a temporary sibling and renames it over the archive, so a
// failure leaves the file as it was. Written archives never use data descriptors: sizes and CRCs
// are in every local header, which in-place patchers of the flag fields rely on.
//
// Entries are addressed by their index in the current order (existing entries in archive order,
// appended ones after them); deleting an entry moves the later ones down by one.
//
// Names: stored names carrying the UTF-8 flag are read as UTF-8, all others in the code page set
// with setOemCodePage (1256 unless changed). Names written by the kit are UTF-8 (flagged when not
// plain ASCII). Look-ups follow EntryNames.h.
//
// Hostile input: the archive's directory is checked by the zip library on opening, and on request
// every local header against its directory record (LocalHeaders.h); entry counts are capped, and
// inflation stops with an error when an entry yields more or fewer bytes than its stated size or
// more than the size cap. One object per thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os/Text.h"

namespace zipkit {

// A Win32 SYSTEMTIME in local time.
struct SystemTime {
    std::uint16_t year = 0, month = 0, dayOfWeek = 0, day = 0, hour = 0, minute = 0, second = 0, milliseconds = 0;
    bool operator==(const SystemTime&) const = default;
};

enum class Encryption { None, Traditional, Strong };

inline constexpr std::uint64_t kDefaultMaxEntrySize = 0x7FFFFFFF; // the engine's streams are 32-bit
inline constexpr std::size_t kMaxEntries = 1u << 20;

class Archive {
public:
    Archive();
    ~Archive(); // closes without writing
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    void setOemCodePage(os::CodePage cp) { oemCodePage_ = cp; }
    void setMaxEntrySize(std::uint64_t bytes) { maxEntrySize_ = bytes; }

    // Opens the archive (closing one that is open without writing it). False when the file
    // cannot be read as a zip archive; lastError() says why.
    bool open(std::u16string_view path);
    bool isOpen() const;
    // Discards every change and closes.
    void close();
    // Writes the archive with all changes to a temporary sibling, renames it over the file and
    // closes. On failure the file and the in-memory changes are kept (a retry is possible).
    bool writeAndClose();

    // Right after open, before any change: every entry's local header exists and names the
    // compression method of its directory record. False otherwise; lastError() names the entry.
    bool verifyLocalHeaders();

    std::size_t entryCount() const;
    // What the entries that are not folders state they expand to, together.
    std::uint64_t totalUncompressedSize() const;
    // The first name that an earlier entry has too: compared as look-ups compare when ignoreCase,
    // otherwise exactly. Empty when every name is unique.
    std::u16string firstDuplicateName(bool ignoreCase) const;
    std::optional<std::size_t> findEntry(std::u16string_view name) const;
    // Exact name, letter case counting ("\" and "/" still equal, leading slashes ignored).
    std::optional<std::size_t> findEntryExact(std::u16string_view name) const;
    std::optional<std::size_t> firstMatchingEntry(std::u16string_view pattern) const;

    bool deleteEntry(std::size_t index);
    // Appends a file as a new last entry named after the file (no folders), deflated at write
    // (stored when deflating would not make it smaller),
    // with the file's modification time. The file is read at writeAndClose and must stay there.
    bool appendFile(std::u16string_view path);

    std::u16string entryName(std::size_t index) const;
    void setEntryName(std::size_t index, std::u16string_view name);
    bool isFolder(std::size_t index) const;
    int compressionMethod(std::size_t index) const;
    std::uint64_t uncompressedSize(std::size_t index) const;
    SystemTime lastModified(std::size_t index) const;
    void setLastModified(std::size_t index, const SystemTime& time);

    // Streams the entry's uncompressed bytes to sink in pieces; a false from sink stops with
    // failure, and an exception from sink passes through. False on damaged or encrypted data, an
    // unsupported method or a size breach.
    bool inflate(std::size_t index, const std::function<bool(const char*, std::size_t)>& sink);
    bool inflate(std::size_t index, std::string& bytes);

    Encryption encryption() const;

    // Text of the last failure (empty when none).
    const std::u16string& lastError() const { return lastError_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    os::CodePage oemCodePage_ = os::CodePage::Arabic1256;
    std::uint64_t maxEntrySize_ = kDefaultMaxEntrySize;
    std::u16string lastError_;
};

// Local SYSTEMTIME <-> seconds since 1970 (UTC); an impossible time gives all zero fields.
SystemTime localSystemTime(std::int64_t unixSeconds);
std::int64_t unixSecondsFromLocal(const SystemTime& time);

} // namespace zipkit
