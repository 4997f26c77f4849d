/*
 * Parses a shortcut in one forward pass: the fixed header, then the optional parts that its flags
 * announce, with at as the position of the next part. Reader does the bounds-checked number and
 * text reads, and linkInfoPath takes the target out of the link information. Parts that are not
 * wanted still have to be measured, because the next one starts where they end. Results are stored
 * only after the last part has passed its checks.
 */
#include "TRMANotesHelper/shortcut/ShellLink.h"

#include <optional>

#include "platform/os/Files.h"
#include "platform/os/Text.h"

namespace {

constexpr std::uint32_t kHeaderSize = 0x4C;
constexpr unsigned char kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

enum LinkFlags : std::uint32_t {
    HasLinkTargetIDList = 0x1,
    HasLinkInfo = 0x2,
    HasName = 0x4,
    HasRelativePath = 0x8,
    HasWorkingDir = 0x10,
    HasArguments = 0x20,
    IsUnicode = 0x80,
};
constexpr std::uint32_t kVolumeIDAndLocalBasePath = 0x1;

// Little-endian reads that fail past the end instead of reading beyond it.
class Reader {
public:
    explicit Reader(std::string_view data) : data_(data) {}

    std::optional<std::uint32_t> u32(std::size_t at) const {
        // The subtraction comes after the first test, so it cannot wrap. With 8 bytes of data, a
        // read at 5 fails because only 3 are left.
        if (at > data_.size() || data_.size() - at < 4)
            return std::nullopt;
        std::uint32_t v = 0;
        // Goes from the last byte to the first, so 4C 00 00 00 gives 0x4C.
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(data_[at + static_cast<std::size_t>(i)]);
        return v;
    }
    std::optional<std::uint16_t> u16(std::size_t at) const {
        if (at > data_.size() || data_.size() - at < 2)
            return std::nullopt;
        return static_cast<std::uint16_t>(static_cast<unsigned char>(data_[at]) |
                                          static_cast<unsigned char>(data_[at + 1]) << 8);
    }
    // A NUL-terminated ANSI text starting at at; nothing without its NUL inside the data.
    std::optional<std::u16string> ansiz(std::size_t at) const {
        if (at >= data_.size())
            return std::nullopt;
        const std::size_t nul = data_.find('\0', at);
        if (nul == std::string_view::npos)
            return std::nullopt;
        return os::fromCodePage(data_.substr(at, nul - at), os::CodePage::Ansi1252);
    }
    // A NUL-terminated UTF-16LE text starting at at.
    std::optional<std::u16string> unicodez(std::size_t at) const {
        std::u16string text;
        // Text without a terminator ends at the failed read past the data, so the loop always
        // stops.
        for (;; at += 2) {
            const auto unit = u16(at);
            if (!unit)
                return std::nullopt;
            if (*unit == 0)
                return text;
            text.push_back(static_cast<char16_t>(*unit));
        }
    }
    std::string_view data() const { return data_; }

private:
    std::string_view data_;
};

// The target path of a LinkInfo structure: the local base path followed by the common path
// suffix, from their Unicode forms when the header carries them.
std::optional<std::u16string> linkInfoPath(const Reader& info) {
    const auto headerSize = info.u32(4);
    const auto flags = info.u32(8);
    // 0x1C is the end of the last field read below for the ANSI form, the suffix offset at 0x18.
    if (!headerSize || !flags || *headerSize < 0x1C || *headerSize > info.data().size())
        return std::nullopt;
    if (!(*flags & kVolumeIDAndLocalBasePath))
        return std::u16string();
    // Only a header of at least 0x24 bytes has room for the two Unicode offsets, at 0x1C and 0x20.
    if (*headerSize >= 0x24) {
        const auto base = info.u32(0x1C);
        const auto suffix = info.u32(0x20);
        if (!base || !suffix)
            return std::nullopt;
        const auto basePath = info.unicodez(*base);
        const auto suffixPath = info.unicodez(*suffix);
        if (!basePath || !suffixPath)
            return std::nullopt;
        return *basePath + *suffixPath;
    }
    const auto base = info.u32(0x10);
    const auto suffix = info.u32(0x18);
    if (!base || !suffix)
        return std::nullopt;
    const auto basePath = info.ansiz(*base);
    const auto suffixPath = info.ansiz(*suffix);
    if (!basePath || !suffixPath)
        return std::nullopt;
    return *basePath + *suffixPath;
}

} // namespace

bool ShellLink::load(const std::u16string& path) {
    std::string bytes;
    if (os::readWholeFile(path, bytes, kMaxBytes) != os::ERROR_SUCCESS_)
        return false;
    return parse(bytes);
}

bool ShellLink::parse(std::string_view bytes) {
    // Cleared first, so a failed parse leaves no result of an earlier one.
    path_.clear();
    arguments_.clear();
    const Reader file(bytes);
    // A missing number compares unequal to kHeaderSize. The size test also guarantees that the
    // flags at 0x14 can be read without a check.
    if (file.u32(0) != kHeaderSize || bytes.size() < kHeaderSize ||
        bytes.substr(4, 16) != std::string_view(reinterpret_cast<const char*>(kLinkClsid), 16))
        return false;
    const std::uint32_t flags = *file.u32(0x14);
    std::size_t at = kHeaderSize;
    if (flags & HasLinkTargetIDList) {
        const auto size = file.u16(at);
        if (!size)
            return false;
        // The list's size does not count its own two bytes. at may now lie past the end, which the
        // next read detects.
        at += 2u + *size;
    }
    std::u16string target;
    if (flags & HasLinkInfo) {
        const auto size = file.u32(at);
        // Unlike the item list, this size includes its own four bytes, so less than 4 is
        // malformed.
        if (!size || *size < 4 || at > bytes.size() || *size > bytes.size() - at)
            return false;
        const auto infoPath = linkInfoPath(Reader(bytes.substr(at, *size)));
        if (!infoPath)
            return false;
        target = *infoPath;
        at += *size;
    }
    // The string data, in this order; each is a count of characters and the characters.
    std::u16string arguments;
    // The order is that of the data, not a free choice. Each string present must be stepped over,
    // though only the arguments are kept.
    for (const std::uint32_t flag : {HasName, HasRelativePath, HasWorkingDir, HasArguments}) {
        if (!(flags & flag))
            continue;
        const auto count = file.u16(at);
        if (!count)
            return false;
        at += 2;
        // The count is in characters: 5 take 10 bytes as Unicode and 5 as ANSI. The check that
        // follows makes the unchecked reads in the loop below valid.
        const std::size_t size = (flags & IsUnicode) ? 2u * *count : *count;
        if (at > bytes.size() || bytes.size() - at < size)
            return false;
        std::u16string text;
        if (flags & IsUnicode) {
            for (std::size_t i = 0; i < *count; ++i)
                text.push_back(static_cast<char16_t>(*file.u16(at + 2 * i)));
        } else {
            text = os::fromCodePage(bytes.substr(at, size), os::CodePage::Ansi1252).value_or(u"");
        }
        if (flag == HasArguments)
            arguments = std::move(text);
        at += size;
    }
    path_ = std::move(target);
    arguments_ = std::move(arguments);
    return true;
}
