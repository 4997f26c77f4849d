#include "TRMAOfficeRibbonAddin/onedrive/OneDriveIniFile.h"


#include "platform/os/Files.h"
#include "platform/os/Text.h"
#include "utils/TextConversion.h"

namespace {

// The client's settings files are small; a bigger file is not one of them.
constexpr std::int64_t kMaxIniBytes = 16 << 20;

bool isSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// What "." of the line's pattern does not match (line feeds are gone already).
bool isLineBreak(char16_t c) { return c == u'\r' || c == u'\u2028' || c == u'\u2029'; }

std::size_t skip(std::u16string_view line, std::size_t at, bool (*in)(char16_t)) {
    while (at < line.size() && in(line[at]))
        ++at;
    return at;
}

} // namespace

std::unique_ptr<OneDriveIniFile> OneDriveIniFile::create(const std::u16string& path) {
    os::FileInfo info;
    std::string bytes;
    if (os::fileInfo(path, info) != os::ERROR_SUCCESS_ || !info.isRegularFile ||
        os::readWholeFile(path, bytes, kMaxIniBytes) != os::ERROR_SUCCESS_)
        throw OneDriveIniFileError("Failed to open OneDrive ini file data stream");
    std::unique_ptr<OneDriveIniFile> ini(new OneDriveIniFile);
    const std::u16string text = qvutils::fromUTF16LE(bytes);
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos)
            end = text.size();
        if (auto scope = parseAddedScope(std::u16string_view(text).substr(start, end - start)))
            ini->scopes_[scope->first] = std::move(scope->second);
        start = end + 1;
    }
    return ini;
}

std::optional<std::u16string> OneDriveIniFile::findScope(const std::u16string& id) const {
    const auto found = scopes_.find(id);
    return found == scopes_.end() ? std::nullopt : std::optional<std::u16string>(found->second);
}

// The line must match ^AddedScope\s*=\s*[0-9]+\s+([0-9a-fA-F]+).*"(.*?)"\s*$ as a whole: the
// id is the whole run of hexadecimal digits, the text lies between the last two double quotes,
// and only white space may follow the last one.
std::optional<std::pair<std::u16string, std::u16string>> OneDriveIniFile::parseAddedScope(std::u16string_view line) {
    constexpr std::u16string_view kKey = u"AddedScope";
    if (!line.starts_with(kKey))
        return std::nullopt;
    std::size_t at = skip(line, kKey.size(), isSpace);
    if (at == line.size() || line[at] != u'=')
        return std::nullopt;
    at = skip(line, at + 1, isSpace);
    const std::size_t digits = skip(line, at, isDigit);
    if (digits == at)
        return std::nullopt;
    const std::size_t idStart = skip(line, digits, isSpace);
    if (idStart == digits)
        return std::nullopt;
    const std::size_t idEnd = skip(line, idStart, [](char16_t c) { return os::hexDigitValue(c) >= 0; });
    if (idEnd == idStart)
        return std::nullopt;
    std::size_t close = line.size();
    while (close > idEnd && isSpace(line[close - 1]))
        --close;
    if (close == idEnd || line[close - 1] != u'"')
        return std::nullopt;
    --close;
    const std::size_t open = line.rfind(u'"', close == 0 ? 0 : close - 1);
    if (open == std::u16string_view::npos || open < idEnd || open == close)
        return std::nullopt;
    for (std::size_t i = idEnd; i < close; ++i)
        if (isLineBreak(line[i]))
            return std::nullopt;
    return std::pair{std::u16string(line.substr(idStart, idEnd - idStart)),
                     std::u16string(line.substr(open + 1, close - open - 1))};
}
