// One entry of a Windows-style profile file (notes.ini): "[Section]" lines, then "key=value"
// lines. Sections and keys compare without regard to ASCII letter case. The text is the ANSI code
// page, or UTF-16LE when the file begins with its byte-order mark. A write changes only the
// entry's own line: every other byte of the file, its encoding, its line breaks and the spelling
// of the key stay, so adding an entry and deleting it again gives the file back byte for byte
// (a section that adding had to create goes with the entry's deletion).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/Win32Error.h"

class ProfileFile {
public:
    // Files larger than this are refused rather than read.
    static constexpr std::int64_t kMaxBytes = 16 << 20;

    // Reads the file; an error when it cannot be read, is too large, or is UTF-16 text with half
    // a code unit at its end (ERROR_INVALID_DATA).
    static os::Win32Error load(const std::u16string& path, ProfileFile& file);
    // The same over bytes in memory.
    static os::Win32Error fromBytes(std::string bytes, ProfileFile& file);

    // The entry's value with blanks around it and one pair of enclosing quotes removed; nothing
    // when the section or key is missing.
    std::optional<std::u16string> getString(std::u16string_view section, std::u16string_view key) const;

    // Sets the entry (nothing deletes its line, and its section's header when nothing else is
    // left in a section at the end of the file). A new key goes after the last line of its
    // section, a new section at the end of the file. ERROR_NO_UNICODE_TRANSLATION when the value
    // has a line break or, in an ANSI file, a character that the code page cannot hold.
    os::Win32Error setString(std::u16string_view section, std::u16string_view key,
                             const std::optional<std::u16string>& value);

    // Writes the file back in place, through a link to the file it points to: its owner and
    // permissions stay, and its folder need not be writable. Disk space is reserved before the
    // first byte changes.
    os::Win32Error save(const std::u16string& path) const;

    // The file's bytes as save() writes them.
    std::string bytes() const;

private:
    enum class Encoding { Ansi, Utf16 };
    struct Line {
        std::size_t begin = 0;    // first unit
        std::size_t end = 0;      // one past the last unit before the line break
        std::size_t next = 0;     // first unit of the next line
    };
    struct Entry {
        std::optional<std::size_t> sectionLine;  // the section's header, when it exists
        std::optional<std::size_t> keyLine;      // the key's line inside it
        std::size_t lastLine = 0;                // the section's last line that is not blank
    };

    void splitLines();
    Entry find(std::u16string_view section, std::u16string_view key) const;
    bool hasBreak(const Line& line) const;
    // The file's own line break (that of its first line), "\r\n" for a file without one.
    std::u16string lineBreak() const;
    // Text as the file's units: the ANSI bytes, each as one unit, or UTF-16 as it is. Nothing when
    // the ANSI code page cannot hold it.
    std::optional<std::u16string> encode(std::u16string_view text) const;
    std::u16string decode(std::u16string_view units) const;
    void deleteLine(const Line& line);

    Encoding encoding_ = Encoding::Ansi;
    std::u16string units_;  // the text after any byte-order mark
    std::vector<Line> lines_;
};
