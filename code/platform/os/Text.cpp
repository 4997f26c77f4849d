/*
 * Converts between UTF-16 and UTF-8 or a code page, in strict, lenient and escaped forms.
 * decodeUtf8 reads one sequence at a time and signals an invalid one by -1; its callers decide
 * whether that means failure, U+FFFD or an escape. encodeUtf8 goes the other way, with escapes on
 * or off. Code pages other than UTF-8 go through iconv with UTF-8 as the middle step, so the
 * strict conversions serve them too.
 */
#include "platform/os/Text.h"

#include <cerrno>
#include <iconv.h>

namespace os {

namespace {

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
// The surrogate that stands for a byte that is not UTF-8 (only bytes from 0x80 on can be one).
constexpr char16_t kEscapeBase = 0xDC00;
// Byte 0xE9 is held as U+DCE9. U+DC41 is no escape, since byte 0x41 is valid UTF-8 by itself.
bool isEscapedByte(char16_t c) { return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF; }

// The range sets the length, and each continuation byte carries six bits: U+20AC becomes 0xE2 0x82
// 0xAC. Surrogates are not checked here, so encodeUtf8 must sort them out first.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void appendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        // Twenty bits remain, ten for each surrogate: U+1F600 leaves 0xF600, which gives 0xD83D
        // and 0xDE00.
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

// Decodes one UTF-8 sequence at text[i]; returns the code point or -1 and advances i.
long decodeUtf8(std::string_view text, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    int extra;
    char32_t cp;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        ++i;
        return -1;
    }
    // i + extra is the index of the last byte needed, so a sequence cut off by the end fails
    // before it is read. Each failure advances i by one byte only, so the caller can resume at the
    // very next byte.
    if (i + static_cast<std::size_t>(extra) >= text.size()) {
        ++i;
        return -1;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return -1;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // The least code point for each count of extra bytes, to reject overlong forms: 0xC0 0x80
    // decodes to 0, below 0x80. Encoded surrogates are refused as well, so decoded text cannot be
    // confused with escapes.
    static const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return -1;
    }
    i += static_cast<std::size_t>(extra) + 1;
    return static_cast<long>(cp);
}

// UTF-16 to UTF-8; an unpaired surrogate fails, unless escapes are taken and it stands for a byte.
std::optional<std::string> encodeUtf8(std::u16string_view text, bool escapes) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // Pairs are tested before escapes, because the low half of a real pair may itself lie in
        // U+DC80..U+DCFF.
        if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            appendUtf8(out, 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (escapes && isEscapedByte(c)) {
            out += static_cast<char>(c - kEscapeBase);
        } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
            return std::nullopt;
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

const char* iconvName(CodePage cp) {
    switch (cp) {
    case CodePage::Ansi1252: return "CP1252";
    case CodePage::Oem437: return "CP437";
    case CodePage::Arabic1256: return "CP1256";
    case CodePage::Utf8: return "UTF-8";
    }
    return "CP1252";
}

// Converts one code point to the code page; false when the code page lacks it.
class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (valid())
            iconv_close(cd_);
    }
    // iconv_open reports failure as -1, not null. convert needs a valid descriptor, so callers
    // test this first.
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    // Converts the whole input; false on any invalid or unconvertible sequence.
    bool convert(const char* in, std::size_t inLen, std::string& out) {
        // Back to the initial conversion state: toCodePage uses one converter for many characters,
        // and a failed one must not affect the next.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        out.clear();
        char buffer[256];
        char* src = const_cast<char*>(in);
        std::size_t left = inLen;
        while (left > 0) {
            char* dst = buffer;
            std::size_t room = sizeof buffer;
            const std::size_t rc = iconv(cd_, &src, &left, &dst, &room);
            // Output is kept before the result is examined, because E2BIG only means the buffer is
            // full. src and left then mark the remaining input, and the loop goes on from there.
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            if (rc == static_cast<std::size_t>(-1) && errno != E2BIG)
                return false;
            if (rc != static_cast<std::size_t>(-1) && rc != 0)
                return false; // irreversible (approximated) conversions are not accepted
        }
        return true;
    }

private:
    iconv_t cd_;
};

} // namespace

std::optional<std::string> utf16ToUtf8(std::u16string_view text) { return encodeUtf8(text, false); }

std::optional<std::u16string> utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const long cp = decodeUtf8(text, i);
        if (cp < 0)
            return std::nullopt;
        appendUtf16(out, static_cast<char32_t>(cp));
    }
    return out;
}

std::u16string bytesToUtf16Escaped(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t at = i;
        const long cp = decodeUtf8(bytes, i);
        // Only the byte at the old position is escaped; the bytes after it are decoded afresh.
        // ASCII bytes never fail, so the result is at least U+DC80.
        if (cp < 0)
            out += static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[at]));
        else
            appendUtf16(out, static_cast<char32_t>(cp));
    }
    return out;
}

std::optional<std::string> utf16EscapedToBytes(std::u16string_view text) { return encodeUtf8(text, true); }

std::u16string withReplacementCharacters(std::u16string_view text) {
    std::u16string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (isHighSurrogate(out[i]) && i + 1 < out.size() && isLowSurrogate(out[i + 1]))
            ++i;
        else if (isHighSurrogate(out[i]) || isLowSurrogate(out[i]))
            out[i] = u'\uFFFD';
    }
    return out;
}

std::u16string utf8ToUtf16Lenient(std::string_view text) {
    std::u16string out;
    std::size_t i = 0;
    while (i < text.size()) {
        // A failure covers one byte, so a cut-off 0xE2 0x82 gives two U+FFFD.
        const long cp = decodeUtf8(text, i);
        appendUtf16(out, cp < 0 ? 0xFFFD : static_cast<char32_t>(cp));
    }
    return out;
}

std::optional<std::string> toCodePage(std::u16string_view text, CodePage cp, bool* usedDefault, char defaultChar) {
    if (usedDefault)
        *usedDefault = false;
    // The default character plays no part for UTF-8: an unpaired surrogate returns nothing, and
    // usedDefault stays false.
    if (cp == CodePage::Utf8)
        return utf16ToUtf8(text);
    Iconv conv(iconvName(cp), "UTF-8");
    if (!conv.valid())
        return std::nullopt;
    std::string out;
    std::string one;
    std::string piece;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::size_t len = isHighSurrogate(text[i]) && i + 1 < text.size() ? 2 : 1;
        // Converting one character at a time confines a failure to that character. U+1F600, two
        // units long, becomes a single defaultChar in code page 1252.
        auto utf8 = utf16ToUtf8(text.substr(i, len));
        i += len - 1;
        if (utf8 && conv.convert(utf8->data(), utf8->size(), piece) && !piece.empty()) {
            out += piece;
        } else {
            out += defaultChar;
            if (usedDefault)
                *usedDefault = true;
        }
    }
    return out;
}

std::optional<std::u16string> fromCodePage(std::string_view text, CodePage cp) {
    if (cp == CodePage::Utf8)
        return utf8ToUtf16(text);
    Iconv conv("UTF-8", iconvName(cp));
    if (!conv.valid())
        return std::nullopt;
    std::string utf8;
    // One invalid byte rejects the whole text, unlike toCodePage, which substitutes and goes on.
    if (!conv.convert(text.data(), text.size(), utf8))
        return std::nullopt;
    return utf8ToUtf16(utf8);
}

} // namespace os
