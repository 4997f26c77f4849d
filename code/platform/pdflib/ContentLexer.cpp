/*
 * Cuts content bytes into tokens and, as a separate step, turns a chosen token into its value.
 * next() picks the kind from the first byte after white space and comments, scans to the token's
 * end and returns offsets rather than copies. name() and string() undo the escapes later from
 * those offsets, relying on checks the scan has made, so they need a Name or String token from the
 * same lexer. Arrays and dictionaries come out as open and close tokens for the caller to match.
 */
#include "platform/pdflib/ContentLexer_p.h"

#include "platform/os/Text.h"

namespace pdflib::detail {

namespace {

// White space: NUL, HT, LF, VT (as qpdf has it), FF, CR and space.
bool isSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\v' || c == '\0';
}

// True for white space as well, so one test ends both names and regular runs.
bool isDelimiter(char c) {
    switch (c) {
    case '(':
    case ')':
    case '<':
    case '>':
    case '[':
    case ']':
    case '{':
    case '}':
    case '/':
    case '%':
        return true;
    default:
        return isSpace(c);
    }
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// What a run of regular characters is: an integer ([+-]digits), a real ([+-]digits.digits with a
// digit on either side of the point, or none after it), true, false, null or any other word.
ContentLexer::Type regularType(std::string_view text) {
    // Reading text[0] needs a non-empty run; next() calls regular() only on a byte that is no
    // delimiter, so there is at least one.
    std::size_t i = text[0] == '+' || text[0] == '-' ? 1 : 0;
    std::size_t digits = 0, point = 0;
    for (; i < text.size(); ++i) {
        if (isDigit(text[i]))
            ++digits;
        else if (text[i] == '.' && ++point == 1)
            continue;
        else
            break;
    }
    // Stopping early means some byte did not fit: "1.2.3" breaks at its second point and becomes a
    // Word, as does "--5". A lone "-" or "." gets to the end but has no digit, so it is a Word
    // too.
    if (i == text.size() && digits > 0)
        return point == 0 ? ContentLexer::Integer : ContentLexer::Real;
    if (text == "true" || text == "false")
        return ContentLexer::Boolean;
    if (text == "null")
        return ContentLexer::Null;
    return ContentLexer::Word;
}

} // namespace

ContentLexer::Token ContentLexer::next() {
    const std::size_t size = bytes_.size();
    // Loops because white space and comments may alternate; the line end that stops a comment is
    // skipped as white space on the next round.
    for (;;) {
        while (at_ < size && isSpace(bytes_[at_]))
            ++at_;
        if (at_ == size || bytes_[at_] != '%')
            break;
        while (at_ < size && bytes_[at_] != '\r' && bytes_[at_] != '\n')
            ++at_;
    }
    const std::size_t begin = at_;
    // At the end at_ stays put, so further calls give End again, with an empty range.
    if (at_ == size)
        return {End, begin, begin};
    auto single = [&](Type type) {
        ++at_;
        return Token{type, begin, at_};
    };
    switch (bytes_[at_]) {
    case '[':
        return single(ArrayOpen);
    case ']':
        return single(ArrayClose);
    case '{':
        return single(BraceOpen);
    case '}':
        return single(BraceClose);
    case ')':
        return single(Bad);
    case '(':
        return literalString(begin);
    case '<':
        if (at_ + 1 < size && bytes_[at_ + 1] == '<') {
            at_ += 2;
            return {DictOpen, begin, at_};
        }
        return hexString(begin);
    case '>':
        if (at_ + 1 < size && bytes_[at_ + 1] == '>') {
            at_ += 2;
            return {DictClose, begin, at_};
        }
        return single(Bad);
    case '/': {
        ++at_;
        while (at_ < size && !isDelimiter(bytes_[at_]))
            ++at_;
        const Token token{Name, begin, at_};
        // #00 would be a NUL inside the name, which qpdf refuses.
        const std::string_view text = this->text(token);
        // Refusing #00 here means a NUL in the result of name() can only mark a # that was not a
        // full escape.
        for (std::size_t i = text.find('#'); i != std::string_view::npos; i = text.find('#', i + 1))
            if (i + 2 < text.size() && text[i + 1] == '0' && text[i + 2] == '0')
                return {Bad, begin, at_};
        return token;
    }
    default:
        return regular(begin);
    }
}

// at_ is still on the opening parenthesis, which the loop counts first. "(a(b)c)" takes depth
// through 1, 2, 1 and 0, so the inner pair belongs to the string.
ContentLexer::Token ContentLexer::literalString(std::size_t begin) {
    int depth = 0;
    for (; at_ < bytes_.size(); ++at_) {
        const char c = bytes_[at_];
        if (c == '\\') {
            ++at_; // whatever follows is taken with the backslash
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            ++at_;
            return {String, begin, at_};
        }
    }
    // A backslash as the last byte has pushed at_ beyond the size, so it is set back.
    at_ = bytes_.size();
    return {Bad, begin, at_};
}

ContentLexer::Token ContentLexer::hexString(std::size_t begin) {
    for (++at_; at_ < bytes_.size(); ++at_) {
        const char c = bytes_[at_];
        if (c == '>') {
            ++at_;
            return {String, begin, at_};
        }
        if (os::hexDigitValue(c) < 0 && !isSpace(c))
            return {Bad, begin, at_ + 1};
    }
    return {Bad, begin, at_};
}

ContentLexer::Token ContentLexer::regular(std::size_t begin) {
    while (at_ < bytes_.size() && !isDelimiter(bytes_[at_]))
        ++at_;
    return {regularType(bytes_.substr(begin, at_ - begin)), begin, at_};
}

std::string ContentLexer::name(const Token& token) const {
    const std::string_view text = this->text(token);
    std::string value = "/";
    value.reserve(text.size());
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] != '#') {
            value += text[i];
            continue;
        }
        // A # without two hexadecimal digits stays, as qpdf keeps it: a NUL and what follows.
        const int high = i + 1 < text.size() ? os::hexDigitValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? os::hexDigitValue(text[i + 2]) : -1;
        if (high >= 0 && low >= 0) {
            // "#42" gives 4 << 4 | 2, the byte 0x42, "B".
            value += static_cast<char>(high << 4 | low);
            i += 2;
        } else {
            value += '\0';
            // Only a valid first digit is copied here; the byte that spoiled the escape is left
            // for the next round, where it may itself be a #.
            if (high >= 0)
                value += text[++i];
        }
    }
    return value;
}

// A String token has both its delimiters, so cutting one byte from each end is within range.
std::string ContentLexer::string(const Token& token) const {
    const std::string_view text = this->text(token);
    std::string value;
    if (text[0] == '<') {
        int pending = -1;
        for (char c : text.substr(1, text.size() - 2)) {
            const int digit = os::hexDigitValue(c);
            if (digit < 0)
                continue;
            if (pending < 0) {
                pending = digit;
            } else {
                value += static_cast<char>(pending << 4 | digit);
                pending = -1;
            }
        }
        // An odd last digit counts as if a 0 followed: "<414>" gives 0x41 and 0x40.
        if (pending >= 0)
            value += static_cast<char>(pending << 4);
        return value;
    }
    // Inside the parentheses: escapes, and line ends (CR, CR LF, LF) read as LF.
    const std::string_view body = text.substr(1, text.size() - 2);
    for (std::size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        if (c == '\r') {
            value += '\n';
            if (i + 1 < body.size() && body[i + 1] == '\n')
                ++i;
            continue;
        }
        if (c != '\\') {
            value += c;
            continue;
        }
        // There is a byte to read: literalString() takes each backslash with its successor, so the
        // closing parenthesis cannot be an escaped one and the body cannot end in an unpaired
        // backslash.
        c = body[++i];
        if (c >= '0' && c <= '7') {
            int code = 0;
            for (int n = 0; n < 3 && i < body.size() && body[i] >= '0' && body[i] <= '7'; ++n, ++i)
                code = code * 8 + (body[i] - '0');
            // Three octal digits can exceed a byte; the high bit is dropped, so \777 gives 255.
            value += static_cast<char>(code & 0xFF);
            // The digit loop ends one past the escape and the outer loop steps again: without
            // this, \1012 would give "A" and lose the "2".
            --i;
            continue;
        }
        switch (c) {
        case 'n': value += '\n'; break;
        case 'r': value += '\r'; break;
        case 't': value += '\t'; break;
        case 'b': value += '\b'; break;
        case 'f': value += '\f'; break;
        case '\n': break; // the line goes on
        case '\r':
            if (i + 1 < body.size() && body[i + 1] == '\n')
                ++i;
            break;
        default: value += c; // \( \) \\ and any other character stand for themselves
        }
    }
    return value;
}

} // namespace pdflib::detail
