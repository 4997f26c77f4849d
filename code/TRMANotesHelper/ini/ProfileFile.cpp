#include "TRMANotesHelper/ini/ProfileFile.h"

#include "platform/os/Files.h"
#include "platform/os/Text.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

char foldCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldCase(a[i]) != foldCase(b[i]))
            return false;
    return true;
}

// The span [begin, end) without its leading and trailing blanks.
std::pair<std::size_t, std::size_t> trimmed(const std::string& text, std::size_t begin, std::size_t end) {
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return {begin, end};
}

std::optional<std::string> ansi(std::u16string_view text) {
    bool lossy = false;
    auto bytes = os::toCodePage(text, os::CodePage::Ansi1252, &lossy);
    if (!bytes || lossy)
        return std::nullopt;
    return bytes;
}

} // namespace

os::Win32Error ProfileFile::load(const std::u16string& path, ProfileFile& file) {
    std::string bytes;
    if (os::Win32Error e = os::readWholeFile(path, bytes, kMaxBytes))
        return e;
    file = fromBytes(std::move(bytes));
    return os::ERROR_SUCCESS_;
}

ProfileFile ProfileFile::fromBytes(std::string bytes) {
    ProfileFile file;
    file.bytes_ = std::move(bytes);
    file.splitLines();
    return file;
}

void ProfileFile::splitLines() {
    lines_.clear();
    std::size_t begin = 0;
    while (begin < bytes_.size()) {
        const std::size_t feed = bytes_.find('\n', begin);
        Line line;
        line.begin = begin;
        line.next = feed == std::string::npos ? bytes_.size() : feed + 1;
        line.end = feed == std::string::npos ? bytes_.size() : feed;
        if (line.end > begin && bytes_[line.end - 1] == '\r')
            --line.end;
        lines_.push_back(line);
        begin = line.next;
    }
}

ProfileFile::Entry ProfileFile::find(std::u16string_view section, std::u16string_view key) const {
    Entry entry;
    const auto sectionName = ansi(section);
    const auto keyName = ansi(key);
    if (!sectionName || !keyName)
        return entry;
    bool inside = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto [begin, end] = trimmed(bytes_, lines_[i].begin, lines_[i].end);
        if (begin == end)
            continue;
        if (bytes_[begin] == '[') {
            if (inside)
                break;  // only the first section of that name counts
            const std::size_t close = bytes_.find(']', begin);
            const auto [nameBegin, nameEnd] = trimmed(bytes_, begin + 1, close < end ? close : end);
            inside = equalNoCase(std::string_view(bytes_).substr(nameBegin, nameEnd - nameBegin), *sectionName);
            if (inside)
                entry.sectionLine = entry.lastLine = i;
            continue;
        }
        if (!inside)
            continue;
        entry.lastLine = i;
        const std::size_t equals = bytes_.find('=', begin);
        if (entry.keyLine || equals >= end)
            continue;
        const auto [keyBegin, keyEnd] = trimmed(bytes_, begin, equals);
        if (equalNoCase(std::string_view(bytes_).substr(keyBegin, keyEnd - keyBegin), *keyName))
            entry.keyLine = i;
    }
    return entry;
}

std::optional<std::u16string> ProfileFile::getString(std::u16string_view section, std::u16string_view key) const {
    const Entry entry = find(section, key);
    if (!entry.keyLine)
        return std::nullopt;
    const Line& line = lines_[*entry.keyLine];
    auto [begin, end] = trimmed(bytes_, bytes_.find('=', line.begin) + 1, line.end);
    if (end - begin >= 2 && (bytes_[begin] == '"' || bytes_[begin] == '\'') && bytes_[end - 1] == bytes_[begin]) {
        ++begin;
        --end;
    }
    return os::fromCodePage(std::string_view(bytes_).substr(begin, end - begin), os::CodePage::Ansi1252)
        .value_or(std::u16string());
}

bool ProfileFile::hasBreak(const Line& line) const { return line.next > line.begin && bytes_[line.next - 1] == '\n'; }

std::string ProfileFile::lineBreak() const {
    const std::size_t feed = bytes_.find('\n');
    return feed != std::string::npos && (feed == 0 || bytes_[feed - 1] != '\r') ? "\n" : "\r\n";
}

os::Win32Error ProfileFile::setString(std::u16string_view section, std::u16string_view key,
                                      const std::optional<std::u16string>& value) {
    std::string encoded;
    if (value) {
        const auto bytes = ansi(*value);
        if (!bytes || bytes->find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
            return os::ERROR_NO_UNICODE_TRANSLATION;
        encoded = *bytes;
    }
    const auto keyName = ansi(key);
    const auto sectionName = ansi(section);
    if (!keyName || !sectionName)
        return os::ERROR_NO_UNICODE_TRANSLATION;
    const Entry entry = find(section, key);
    if (!value) {
        if (!entry.keyLine)
            return os::ERROR_SUCCESS_;
        const Line& line = lines_[*entry.keyLine];
        std::size_t from = line.begin;
        // A last line without a break takes the break before it along, as adding it brought one.
        if (!hasBreak(line)) {
            const std::string br = lineBreak();
            if (line.begin >= br.size() && bytes_.compare(line.begin - br.size(), br.size(), br) == 0)
                from = line.begin - br.size();
        }
        bytes_.erase(from, line.next - from);
    } else if (entry.keyLine) {
        const Line& line = lines_[*entry.keyLine];
        const auto [begin, end] = trimmed(bytes_, bytes_.find('=', line.begin) + 1, line.end);
        bytes_.replace(begin, end - begin, encoded);
    } else if (entry.sectionLine) {
        const Line& last = lines_[entry.lastLine];
        const std::string text = *keyName + "=" + encoded;
        if (hasBreak(last))
            bytes_.insert(last.next, text + lineBreak());
        else
            bytes_.insert(last.next, lineBreak() + text);
    } else {
        const std::string br = lineBreak();
        if (!bytes_.empty() && bytes_.back() != '\n')
            bytes_ += br;
        bytes_ += "[" + *sectionName + "]" + br + *keyName + "=" + encoded + br;
    }
    splitLines();
    return os::ERROR_SUCCESS_;
}

os::Win32Error ProfileFile::save(const std::u16string& path) const { return os::writeFileAtomically(path, bytes_); }
