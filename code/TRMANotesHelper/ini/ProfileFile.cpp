/*
 * Holds a profile file as one string of 16-bit units plus an index of line positions into it, and
 * does its lookups and edits on those two. Loading turns bytes into units and indexes them;
 * getString and setString then ask find for line numbers and work on the units directly. Each edit
 * ends by rebuilding the index, so a Line or Entry taken before an edit is stale after it. In an
 * ANSI file a unit is one raw byte, so text goes through encode before it is compared or inserted,
 * and through decode before it is handed out. Nothing reaches the disk until save.
 */
#include "TRMANotesHelper/ini/ProfileFile.h"

#include <cerrno>
#include <cstdio>

#include "platform/os/Files.h"
#include "platform/os/Text.h"
#include "utils/ScopeGuard.h"

namespace {

constexpr std::string_view kUtf16Mark = "\xFF\xFE";

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Folds a to z only, so it works on raw ANSI units too: the bytes 0xE9 and 0xC9 stay different.
char16_t foldCase(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

bool equalNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldCase(a[i]) != foldCase(b[i]))
            return false;
    return true;
}

// The span [begin, end) without its leading and trailing blanks.
std::pair<std::size_t, std::size_t> trimmed(const std::u16string& text, std::size_t begin, std::size_t end) {
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return {begin, end};
}

} // namespace

os::Win32Error ProfileFile::load(const std::u16string& path, ProfileFile& file) {
    std::string bytes;
    if (os::Win32Error e = os::readWholeFile(path, bytes, kMaxBytes))
        return e;
    return fromBytes(std::move(bytes), file);
}

// Fills a local object and moves it over at the end, so file keeps its former content when the
// bytes are refused.
os::Win32Error ProfileFile::fromBytes(std::string bytes, ProfileFile& file) {
    ProfileFile read;
    if (bytes.starts_with(kUtf16Mark)) {
        // The mark takes two bytes, so an odd total means an odd text. The loop below relies on
        // this when it reads bytes[i + 1].
        if (bytes.size() % 2 != 0)
            return os::ERROR_INVALID_DATA;
        read.encoding_ = Encoding::Utf16;
        // The low byte comes first: 0x16 0x04 gives the unit 0x0416. The casts to unsigned char
        // stop a byte of 0x80 or more from being sign-extended where char is signed.
        for (std::size_t i = kUtf16Mark.size(); i < bytes.size(); i += 2)
            read.units_ += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                 static_cast<unsigned char>(bytes[i + 1]) << 8);
    } else {
        // Each byte is one unit, so the bytes come back as they were whatever the code page.
        for (const char c : bytes)
            read.units_ += static_cast<char16_t>(static_cast<unsigned char>(c));
    }
    read.splitLines();
    file = std::move(read);
    return os::ERROR_SUCCESS_;
}

std::string ProfileFile::bytes() const {
    std::string bytes;
    if (encoding_ == Encoding::Ansi) {
        // The cast loses nothing: ANSI units come from single bytes, in fromBytes or encode, or
        // are the ASCII brackets, equals signs and breaks that setString adds.
        for (const char16_t unit : units_)
            bytes += static_cast<char>(unit);
        return bytes;
    }
    bytes = kUtf16Mark;
    for (const char16_t unit : units_) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// Whatever is compared with units_ or inserted into it must pass through here first. In an ANSI
// file U+00F6 becomes the single unit 0xF6, while U+4E2D gives nothing, so callers can refuse it.
std::optional<std::u16string> ProfileFile::encode(std::u16string_view text) const {
    if (encoding_ == Encoding::Utf16)
        return std::u16string(text);
    bool lossy = false;
    const auto bytes = os::toCodePage(text, os::CodePage::Ansi1252, &lossy);
    if (!bytes || lossy)
        return std::nullopt;
    std::u16string units;
    for (const char c : *bytes)
        units += static_cast<char16_t>(static_cast<unsigned char>(c));
    return units;
}

std::u16string ProfileFile::decode(std::u16string_view units) const {
    if (encoding_ == Encoding::Utf16)
        return std::u16string(units);
    std::string bytes;
    for (const char16_t unit : units)
        bytes += static_cast<char>(unit);
    return os::fromCodePage(bytes, os::CodePage::Ansi1252).value_or(std::u16string());
}

// Must run after each change to units_. "A\r\nB" gives two lines, as begin, end, next: 0, 1, 3 and
// 3, 4, 4. An empty text has no lines, and a break at the very end starts no further line.
void ProfileFile::splitLines() {
    lines_.clear();
    std::size_t begin = 0;
    while (begin < units_.size()) {
        const std::size_t feed = units_.find(u'\n', begin);
        Line line;
        line.begin = begin;
        line.next = feed == std::u16string::npos ? units_.size() : feed + 1;
        line.end = feed == std::u16string::npos ? units_.size() : feed;
        // This also takes a lone carriage return off a last line that has no line feed. It then
        // lies outside the line's text, so replacing a value leaves it in place.
        if (line.end > begin && units_[line.end - 1] == u'\r')
            --line.end;
        lines_.push_back(line);
        begin = line.next;
    }
}

// Walks the lines once. A name that the file's encoding cannot hold cannot occur in the file, so
// it counts as not found.
ProfileFile::Entry ProfileFile::find(std::u16string_view section, std::u16string_view key) const {
    Entry entry;
    const auto sectionName = encode(section);
    const auto keyName = encode(key);
    if (!sectionName || !keyName)
        return entry;
    bool inside = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto [begin, end] = trimmed(units_, lines_[i].begin, lines_[i].end);
        if (begin == end)
            continue;
        if (units_[begin] == u'[') {
            if (inside)
                break;  // only the first section of that name counts
            // The search may run past this line or find nothing; both give a position not below
            // end, and the name then reaches to the end of the line. So "[Notes" still opens
            // Notes.
            const std::size_t close = units_.find(u']', begin);
            const auto [nameBegin, nameEnd] = trimmed(units_, begin + 1, close < end ? close : end);
            inside = equalNoCase(std::u16string_view(units_).substr(nameBegin, nameEnd - nameBegin), *sectionName);
            // The header counts as the last line at first, so that a key added to an empty section
            // lands right after it.
            if (inside)
                entry.sectionLine = entry.lastLine = i;
            continue;
        }
        if (!inside)
            continue;
        // This is why the loop goes on after the key is found. Comments and malformed lines count
        // too, but blank lines do not, so a new key goes before the blank lines that separate the
        // next section.
        entry.lastLine = i;
        const std::size_t equals = units_.find(u'=', begin);
        // The first of several equal keys wins. An equals sign at or past end belongs to a later
        // line or does not exist.
        if (entry.keyLine || equals >= end)
            continue;
        const auto [keyBegin, keyEnd] = trimmed(units_, begin, equals);
        if (equalNoCase(std::u16string_view(units_).substr(keyBegin, keyEnd - keyBegin), *keyName))
            entry.keyLine = i;
    }
    return entry;
}

std::optional<std::u16string> ProfileFile::getString(std::u16string_view section, std::u16string_view key) const {
    const Entry entry = find(section, key);
    if (!entry.keyLine)
        return std::nullopt;
    const Line& line = lines_[*entry.keyLine];
    // find sets keyLine only for a line that has an equals sign, so this search cannot fail or
    // leave the line.
    auto [begin, end] = trimmed(units_, units_.find(u'=', line.begin) + 1, line.end);
    // A lone quote character is both first and last, hence the minimum of two. Blanks inside the
    // quotes stay, since trimming is already done.
    if (end - begin >= 2 && (units_[begin] == u'"' || units_[begin] == u'\'') && units_[end - 1] == units_[begin]) {
        ++begin;
        --end;
    }
    return decode(std::u16string_view(units_).substr(begin, end - begin));
}

bool ProfileFile::hasBreak(const Line& line) const { return line.next > line.begin && units_[line.next - 1] == u'\n'; }

std::u16string ProfileFile::lineBreak() const {
    // Only the first line feed decides; the check for position 0 keeps the look at the unit before
    // it inside the text.
    const std::size_t feed = units_.find(u'\n');
    return feed != std::u16string::npos && (feed == 0 || units_[feed - 1] != u'\r') ? u"\n" : u"\r\n";
}

// line usually refers into lines_, which splitLines clears, so it must not be read after that
// call.
void ProfileFile::deleteLine(const Line& line) {
    std::size_t from = line.begin;
    // A last line without a break takes the break before it along, as adding it brought one.
    if (!hasBreak(line)) {
        const std::u16string br = lineBreak();
        if (line.begin >= br.size() && units_.compare(line.begin - br.size(), br.size(), br) == 0)
            from = line.begin - br.size();
    }
    units_.erase(from, line.next - from);
    splitLines();
}

// All texts are checked and encoded before the first edit, so a refused call leaves the units as
// they were.
os::Win32Error ProfileFile::setString(std::u16string_view section, std::u16string_view key,
                                      const std::optional<std::u16string>& value) {
    std::u16string encoded;
    if (value) {
        const auto units = encode(*value);
        // A break in the value would start a new line, and with it a new entry. The explicit
        // length 3 keeps the NUL in the set, where a plain literal would stop before it.
        if (!units || units->find_first_of(std::u16string_view(u"\r\n\0", 3)) != std::u16string::npos)
            return os::ERROR_NO_UNICODE_TRANSLATION;
        encoded = *units;
    }
    const auto keyName = encode(key);
    const auto sectionName = encode(section);
    if (!keyName || !sectionName)
        return os::ERROR_NO_UNICODE_TRANSLATION;
    const Entry entry = find(section, key);
    const std::u16string br = lineBreak();
    if (!value) {
        if (!entry.keyLine)
            return os::ERROR_SUCCESS_;
        deleteLine(lines_[*entry.keyLine]);
        // A section left without entries at the end of the file is the one adding made (it put a
        // break before or after the header; a file that held only "[Notes]" keeps it). Only a
        // header exactly as adding writes it: any other text on that line is the file's own.
        const Entry left = find(section, key);
        if (left.sectionLine && left.lastLine == *left.sectionLine && *left.sectionLine + 1 == lines_.size()) {
            const Line& header = lines_[*left.sectionLine];
            const std::u16string written = u"[" + *sectionName + u"]";
            // Example: "[Other]\nX=1" grows by "\n[Notes]\nK=v". Deleting the key leaves
            // "\n[Notes]" at the end, and deleting the header takes that break along, which
            // restores the original text.
            if ((hasBreak(header) || header.begin > 0) &&
                std::u16string_view(units_).substr(header.begin, header.end - header.begin) == written)
                deleteLine(header);
        }
        return os::ERROR_SUCCESS_;
    }
    if (entry.keyLine) {
        const Line& line = lines_[*entry.keyLine];
        // Only the trimmed span is replaced: blanks around the old value stay, while quotes around
        // it go with it.
        const auto [begin, end] = trimmed(units_, units_.find(u'=', line.begin) + 1, line.end);
        units_.replace(begin, end - begin, encoded);
    } else if (entry.sectionLine) {
        const Line& last = lines_[entry.lastLine];
        const std::u16string text = *keyName + u"=" + encoded;
        // Without a break on the last line, the new break goes before the entry, so the file still
        // ends without one and deleteLine can undo the insertion.
        if (hasBreak(last))
            units_.insert(last.next, text + br);
        else
            units_.insert(last.next, br + text);
    } else if (units_.empty() || units_.back() == u'\n') {
        units_ += u"[" + *sectionName + u"]" + br + *keyName + u"=" + encoded + br;
    } else {
        // A file whose last line has no break keeps it so.
        units_ += br + u"[" + *sectionName + u"]" + br + *keyName + u"=" + encoded;
    }
    splitLines();
    return os::ERROR_SUCCESS_;
}

os::Win32Error ProfileFile::save(const std::u16string& path) const {
    // This mode needs an existing file and does not empty it, so the old content is intact until
    // the write below.
    std::FILE* file = os::openFile(path, "r+b");
    if (!file)
        return os::win32FromErrno(errno);
    const qvutils::ScopeGuard close([file] { std::fclose(file); });
    const std::string written = bytes();
    // Space first: a full disk must not leave the file half old and half new.
    if (const os::Win32Error e = os::reserveSpace(file, static_cast<std::int64_t>(written.size())))
        return e;
    if (os::writeBytes(file, written.data(), written.size()) != written.size())
        return os::win32FromErrno(errno);
    // A text shorter than before would otherwise keep the tail of the old one.
    return os::truncateAndSync(file, static_cast<std::int64_t>(written.size()));
}
