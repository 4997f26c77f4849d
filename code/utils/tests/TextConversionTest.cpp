/*
 * Checks the text conversions, the narrow path form and the scope guard against fixed inputs with
 * hand-written results. The conversion and path tests walk a table of cases in which an empty
 * expected string marks a refusal. Conversions report a refusal by returning an empty string,
 * while AnsiPath throws an IOException and stays empty. Text with an embedded NUL is built with an
 * explicit length, since a plain literal would already end there.
 */
#include "utils/TextConversion.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "engine/errors/Exception.h"
#include "utils/AnsiPath.h"
#include "utils/ScopeGuard.h"

using namespace qvutils;

TEST(TextConversion, CodePagesAcceptOnlyExactRoundTrips) {
    struct Case {
        std::u16string text;
        os::CodePage codePage;
        std::string expected; // empty: refused
    };
    // The accented e shows both rules: as the single unit U+00E9 it has a byte, e9 in the ANSI
    // page and 82 in the OEM page, but as e plus U+0301 it is refused. Empty input also gives "",
    // so the result alone does not tell it from a refusal.
    const Case cases[] = {
        {u"plain/ascii.txt", kAnsiCodePage, "plain/ascii.txt"},
        {u"caf\u00e9 \u20ac", kAnsiCodePage, "caf\xe9 \x80"},
        {u"\u0105", kAnsiCodePage, ""},         // a-ogonek: only best fit would give "a"
        {u"e\u0301", kAnsiCodePage, ""},        // decomposed accent
        {u"\u00e9", kOemCodePage, "\x82"},
        {u"\u20ac", kOemCodePage, ""},
        {u"\u0633\u0644\u0627\u0645", os::CodePage::Arabic1256, "\xd3\xe1\xc7\xe3"},
        {u"\u0633", kAnsiCodePage, ""},
        {std::u16string(u"ab\0\u0105", 4), kAnsiCodePage, "ab"}, // read up to the NUL only
        {u"", kAnsiCodePage, ""},
        {u"\xd800", kAnsiCodePage, ""}, // unpaired surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(toCodePageLossless(c.text, c.codePage), c.expected);
    }
}

// A path's narrow form is its native bytes: every name a folder holds has one, a name's bytes that
// are not UTF-8 included; only a surrogate that escapes no byte has none.
TEST(AnsiPath, IsTheNativeBytePathOrThrowsWithTheFailedPath) {
    struct Case {
        std::u16string path;
        std::string ansi; // empty: no narrow form
    };
    // An escaped byte is 0xDC00 plus its value, so 0xDCE9 becomes e9. 0xDC41 would stand for 0x41,
    // plain ASCII, and is refused.
    const Case cases[] = {
        {u"/data/report.pdf", "/data/report.pdf"},
        {u"/data/r\u00e9sum\u00e9 \u4e2d\U0001F600.docx", "/data/r\xc3\xa9sum\xc3\xa9 \xe4\xb8\xad\xf0\x9f\x98\x80.docx"},
        {u"/data/caf\xDCE9.png", "/data/caf\xe9.png"}, // a Latin-1 name's byte, escaped
        {std::u16string(u"/data/a.png\0\xD800", 13), "/data/a.png"}, // read up to the NUL only
        {u"/data/\xD800.png", ""},
        {u"/data/\xDC41.png", ""}, // below the escaped bytes' range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ansi);
        EXPECT_EQ(toAnsiPath(c.path), c.ansi);
        AnsiPath path;
        if (!c.ansi.empty()) {
            path.set(c.path);
            EXPECT_EQ(path.getAnsi(), c.ansi);
            // Without a NUL, find gives npos and substr keeps the whole path; otherwise the wide
            // form is also cut there.
            EXPECT_EQ(path.getWide(), c.path.substr(0, c.path.find(u'\0')));
            continue;
        }
        try {
            path.set(c.path);
            ADD_FAILURE() << "no exception";
        } catch (const IOException& e) {
            EXPECT_EQ(e.getMessage(), u"I/O exception [[Failed to get short path for \"" + c.path +
                                          u"\",HRESULT(80070002) - The system cannot find the file specified.\r\n]]");
        }
        // A failed set must leave neither form behind.
        EXPECT_EQ(path.getAnsi(), "");
        EXPECT_EQ(path.getWide(), u"");
    }
}

TEST(TextConversion, Utf8AndUtf16LE) {
    // One character each of one, two, three and four UTF-8 bytes; the last is a surrogate pair in
    // UTF-16.
    const std::u16string text = u"a\u00e9\u4e2d\U0001F600";
    const std::string utf8 = "a\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80";
    EXPECT_EQ(toUTF8(text), utf8);
    EXPECT_EQ(toUTF8(std::u16string(u"ab\0cd", 5)), "ab");
    EXPECT_EQ(toUTF8(u"x\xdc00"), "");
    EXPECT_EQ(fromUTF8(utf8), text);
    // The strict reader drops the whole text for one bad byte, where the lenient one keeps the
    // rest and puts U+FFFD in its place.
    EXPECT_EQ(fromUTF8("a\xff"), u"");
    EXPECT_EQ(fromUTF8Lenient("a\xff"), u"a\ufffd");
    EXPECT_EQ(toUTF16LE(u"A\u20ac"), std::string("A\0\xac\x20", 4));
    // The odd fifth byte is half a unit and is ignored.
    EXPECT_EQ(fromUTF16LE(std::string("A\0\xac\x20\x01", 5)), u"A\u20ac");
}

TEST(TextConversion, DecimalTextOfSignedAndWideIntegers) {
    EXPECT_EQ(decimalText(0), u"0");
    EXPECT_EQ(decimalText(-12), u"-12");
    // The smallest value has no positive counterpart in 64 bits, so it cannot simply be negated
    // first.
    EXPECT_EQ(decimalText(std::numeric_limits<std::int64_t>::min()), u"-9223372036854775808");
    EXPECT_EQ(decimalText(std::numeric_limits<std::uint64_t>::max()), u"18446744073709551615");
}

TEST(ScopeGuard, RunsUnlessDismissedAndSwallowsExceptions) {
    int runs = 0;
    {
        ScopeGuard guard([&] { ++runs; });
    }
    {
        ScopeGuard guard([&] { ++runs; });
        guard.dismiss();
    }
    // The guard's action throws while its destructor runs, so the destructor itself must absorb
    // the exception.
    EXPECT_NO_THROW({
        ScopeGuard guard([&] {
            ++runs;
            throw std::runtime_error("x");
        });
    });
    // The first and third guards ran; the dismissed one added nothing.
    EXPECT_EQ(runs, 2);
}
