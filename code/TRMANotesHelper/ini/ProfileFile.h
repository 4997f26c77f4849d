// One entry of a Windows-style profile file (notes.ini): "[Section]" lines, then "key=value"
// lines. Sections and keys compare without regard to ASCII letter case; the text is the ANSI code
// page. A write changes only the entry's own line: every other byte of the file, its line breaks
// and the spelling of the key stay, so adding an entry and deleting it again gives the file back
// byte for byte.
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

    // Reads the file; an error when it cannot be read or is too large.
    static os::Win32Error load(const std::u16string& path, ProfileFile& file);
    // The same over bytes in memory.
    static ProfileFile fromBytes(std::string bytes);

    // The entry's value with blanks around it and one pair of enclosing quotes removed; nothing
    // when the section or key is missing.
    std::optional<std::u16string> getString(std::u16string_view section, std::u16string_view key) const;

    // Sets the entry (nothing deletes its line). A new key goes after the last line of its
    // section, a new section at the end of the file. ERROR_NO_UNICODE_TRANSLATION when the value
    // has a character that the ANSI code page cannot hold or a line break.
    os::Win32Error setString(std::u16string_view section, std::u16string_view key,
                             const std::optional<std::u16string>& value);

    // Writes the file back through a temporary sibling (its mode kept).
    os::Win32Error save(const std::u16string& path) const;

    const std::string& bytes() const { return bytes_; }

private:
    struct Line {
        std::size_t begin = 0;    // first byte
        std::size_t end = 0;      // one past the last byte before the line break
        std::size_t next = 0;     // first byte of the next line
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
    std::string lineBreak() const;

    std::string bytes_;
    std::vector<Line> lines_;
};
