// The content lexer against qpdf's tokenizer, which it stands in for: both read the same tokens,
// at the same places, with the same values, on tricky content and on random runs of the pieces
// content is made of.
#include "platform/pdflib/ContentLexer_p.h"

#include <gtest/gtest.h>

#include <random>

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFTokenizer.hh>

namespace {

using pdflib::detail::ContentLexer;

// Maps qpdf's token types to the lexer's so that the two can be compared directly. Types with no
// counterpart fall to Bad.
ContentLexer::Type typeOf(QPDFTokenizer::token_type_e type) {
    switch (type) {
    case QPDFTokenizer::tt_array_close: return ContentLexer::ArrayClose;
    case QPDFTokenizer::tt_array_open: return ContentLexer::ArrayOpen;
    case QPDFTokenizer::tt_brace_close: return ContentLexer::BraceClose;
    case QPDFTokenizer::tt_brace_open: return ContentLexer::BraceOpen;
    case QPDFTokenizer::tt_dict_close: return ContentLexer::DictClose;
    case QPDFTokenizer::tt_dict_open: return ContentLexer::DictOpen;
    case QPDFTokenizer::tt_integer: return ContentLexer::Integer;
    case QPDFTokenizer::tt_name: return ContentLexer::Name;
    case QPDFTokenizer::tt_real: return ContentLexer::Real;
    case QPDFTokenizer::tt_string: return ContentLexer::String;
    case QPDFTokenizer::tt_null: return ContentLexer::Null;
    case QPDFTokenizer::tt_bool: return ContentLexer::Boolean;
    case QPDFTokenizer::tt_word: return ContentLexer::Word;
    case QPDFTokenizer::tt_eof: return ContentLexer::End;
    default: return ContentLexer::Bad;
    }
}

// "" when both read the content alike, else where they part.
std::string difference(const std::string& content) {
    // Buffer wants writable bytes and does not take them over, so this copy has to outlive the
    // input source that reads from it.
    std::string copy = content;
    Buffer buffer(reinterpret_cast<unsigned char*>(copy.data()), copy.size());
    auto input = std::make_shared<BufferInputSource>("content", &buffer, false);
    QPDFTokenizer tokenizer;
    // Makes the end of the content a token of its own instead of an error, to match the lexer's
    // End.
    tokenizer.allowEOF();
    ContentLexer lexer(content);
    for (;;) {
        // The last argument lets qpdf return a bad token rather than throw, so damaged content can
        // be compared too.
        const QPDFTokenizer::Token expected = tokenizer.readToken(input, "content", true);
        const ContentLexer::Token token = lexer.next();
        const ContentLexer::Type type = typeOf(expected.getType());
        // A comment that runs to the end is no damage, whatever qpdf makes of it.
        const bool trailingComment = type == ContentLexer::Bad && token.type == ContentLexer::End &&
                                     content.find_first_of("\r\n", content.rfind('%')) == std::string::npos;
        if (trailingComment)
            return "";
        // Names and strings are compared as decoded values, other tokens as the text they cover.
        // End and Bad leave this empty.
        std::string value;
        if (token.type == ContentLexer::Name)
            value = lexer.name(token);
        else if (token.type == ContentLexer::String)
            value = lexer.string(token);
        else if (token.type != ContentLexer::End && token.type != ContentLexer::Bad)
            value = std::string(lexer.text(token));
        // After readToken() the input's last offset is where the token began and tell() is where
        // it stopped, which must match begin and end. For a bad token only the type has to agree,
        // since the two may give up at different places; at the end the positions count but not
        // the value.
        const bool same = type == token.type &&
                          (type == ContentLexer::Bad ||
                           (static_cast<std::size_t>(input->getLastOffset()) == token.begin &&
                            static_cast<std::size_t>(input->tell()) == token.end &&
                            (type == ContentLexer::End || value == expected.getValue())));
        if (!same)
            return "at " + std::to_string(token.begin) + ": qpdf '" + expected.getValue() + "' (" +
                   std::to_string(type) + "), lexer '" + value + "' (" + std::to_string(token.type) + ")";
        // Comparison stops at the first bad token, so what follows damage is not checked.
        if (type == ContentLexer::End || type == ContentLexer::Bad)
            return "";
    }
}

// Lists content only, no expected values: qpdf's reading is the expectation. The cases sit on the
// edges of the syntax, such as "\0123", where an octal escape takes at most three digits and
// leaves the 3 as text, or "\400" and "\777", which are larger than a byte.
TEST(ContentLexer, ReadsAsQpdfReads) {
    const std::string cases[] = {
        "q 1 0 0 1 72 720.5 cm /Im0 Do Q",
        "+ - . 1.2.3 -.5 +5 5. .5 1e5 --1 +-1 +.5 -. 007",
        "true false null truex nullx",
        "/A#20B /A#2 /A#zz /A# /#41 /A#4 x / // /a\x85" "b /A#41#42",
        "/A#00",
        "(a\\\r\nb) (a\r\nb) (a\rb) (\r\r) (a\\\rb) (\\\n)",
        "(\\0123) (\\777) (\\400) (\\8\\n\\b\\t\\r\\f\\(\\)\\\\) (a(b)c)",
        "<41 42 4> <> <\r41\n> <a b> <4x>",
        "(a\\)", "(()", "<41", ")", ">", "<<<",
        "[1]<<>>{ }] } a/b a(b) 1(a) 1/a \\ #x #",
        "%comment\rX %\0x\nY",
        std::string("a\0b\vc", 5),
        "BI /W 2 /H 1 /CS /G /BPC 8 ID ab EI",
        "/P <</MCID 3>> BDC [(Hel) -20 (lo)] TJ EMC",
    };
    for (const std::string& content : cases)
        EXPECT_EQ(difference(content), "") << content;
}

TEST(ContentLexer, ReadsRandomContentAsQpdfReads) {
    // Besides whole tokens there are halves, such as "#4", a lone backslash or an opening
    // parenthesis, so that joining them makes escapes, strings and operators that end in unusual
    // places.
    const std::string pieces[] = {" ",  "\n",   "\r",    "\t",    "\f",    "\v",    std::string(1, '\0'),
                                  "(",  ")",    "<",     ">",     "[",     "]",     "{",
                                  "}",  "/",    "%",     "\\",    "#",     "0",     "1",
                                  "7",  "8",    "a",     "f",     "g",     "F",     ".",
                                  "+",  "-",    "e",     "n",     "r",     "true",  "null",
                                  "ID", "EI",   "\x85",  "#00",   "#4",    "#41",   "\\\r\n",
                                  "\\\n", "\\\r", "\\0", "\\777", "<<",    ">>",    "cm"};
    // A fixed seed, with plain remainders instead of a library distribution, gives the same
    // content on each run and platform, so a failure can be repeated.
    std::mt19937 random(46);
    for (int run = 0; run < 20000; ++run) {
        std::string content;
        // Takes 0 to 15 pieces, so empty content is tried as well.
        for (unsigned n = random() % 16; n > 0; --n)
            content += pieces[random() % std::size(pieces)];
        // Stops at the first difference; EXPECT could print thousands of them for a single cause.
        ASSERT_EQ(difference(content), "") << content;
    }
}

} // namespace
