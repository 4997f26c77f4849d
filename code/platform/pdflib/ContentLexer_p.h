// Inside the layer: the tokens of a content stream, read straight from its bytes the way qpdf's
// tokenizer reads them (ISO 32000-1 7.2 and 7.3), only much faster: qpdf's tokenizer takes a
// virtual call and a string per byte, which made parsing large content the slowest step of a
// walk. Tokens carry where they lie; a value is made only when it is asked for.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pdflib::detail {

class ContentLexer {
public:
    enum Type {
        End, // the end of the bytes
        Bad, // what cannot be read: the content ends here
        ArrayOpen,
        ArrayClose,
        DictOpen,
        DictClose,
        BraceOpen,
        BraceClose,
        Name,
        Integer,
        Real,
        String,
        Boolean,
        Null,
        Word, // an operator, or anything else that is not one of the above
    };
    struct Token {
        Type type = End;
        std::size_t begin = 0, end = 0; // end is just past the token
    };

    explicit ContentLexer(std::string_view bytes) : bytes_(bytes) {}

    // The next token, after white space and comments.
    Token next();
    std::size_t position() const { return at_; }
    void seek(std::size_t position) { at_ = position; }

    // The token's bytes as written.
    std::string_view text(const Token& token) const { return bytes_.substr(token.begin, token.end - token.begin); }
    // A name with its leading "/" and its #xx escapes undone, as qpdf keys it.
    std::string name(const Token& token) const;
    // The bytes of a literal or hexadecimal string.
    std::string string(const Token& token) const;

private:
    Token literalString(std::size_t begin);
    Token hexString(std::size_t begin);
    Token regular(std::size_t begin);

    std::string_view bytes_;
    std::size_t at_ = 0;
};

} // namespace pdflib::detail
