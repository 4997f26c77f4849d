/*
 * Checks property sets from two sides: sets made through the layer are read back by it and by
 * olefile, and a stream built byte by byte is parsed, changed and damaged. ansiSetStream supplies
 * that stream and hands out the pieces that must survive a rewrite unchanged. Its fixed layout is
 * what the damage cases aim at, so a change to it shifts their offsets too. Tests on files commit
 * the property set first and the storage after it; the others call PropertySetStream directly on a
 * string.
 */
#include <functional>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/olestorage/PropertySet.h"
#include "platform/olestorage/Storage.h"
#include "platform/os/Files.h"

using namespace olestorage;

namespace {

constexpr std::uint32_t kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
const std::u16string kSetStream = u"\u0005DocumentSummaryInformation";

std::u16string wide(const std::filesystem::path& p) { return os::fromNativePath(p.string()); }

// Builds little-endian data by chained calls: u32(0x01D2ABCD) appends CD AB D2 01. It adds no
// padding, so callers align values themselves.
struct Bytes {
    std::string s;
    Bytes& u16(std::uint16_t v) {
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>(v >> 8);
        return *this;
    }
    Bytes& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(static_cast<std::uint16_t>(v >> 16)); }
    Bytes& raw(std::string_view b) {
        s += b;
        return *this;
    }
};

// Guid already holds the file's byte order, so the bytes are taken over as they are.
std::string guidBytes(const Guid& g) { return std::string(reinterpret_cast<const char*>(g.data()), 16); }

// A document summary stream with an ANSI (1252) user-defined set: "Existing" (VT_LPSTR "keep")
// and "When" (VT_FILETIME), and the application version 11.0 in the first section.
std::string ansiSetStream(std::string& firstSection, std::string& whenValue) {
    // The section is 40 bytes: 8 for size and count, 16 for two id/offset pairs, then two values
    // of 8 bytes each. Offsets count from the section's start, so the values lie at 24 and 32.
    Bytes s1;
    s1.u32(8 + 16 + 8 + 8).u32(2).u32(1).u32(24).u32(0x17).u32(32).u32(VT_I2).u16(1252).u16(0).u32(VT_I4).u32(0x000B0000);
    // Name lengths count the closing NUL: 9 for "Existing", 5 for "When". The explicit lengths
    // given to std::string keep that NUL.
    Bytes dict;
    dict.u32(2).u32(2).u32(9).raw(std::string("Existing\0", 9)).u32(3).u32(5).raw(std::string("When\0", 5));
    // Brings the dictionary from 34 to 36 bytes, so that the values after it start on a multiple
    // of four.
    while (dict.s.size() % 4)
        dict.s += '\0';
    Bytes when;
    // The low half of the time comes first, making 0x01D2ABCD89ABCDEF.
    when.u32(VT_FILETIME).u32(0x89ABCDEF).u32(0x01D2ABCD);
    Bytes cp, keep;
    cp.u32(VT_I2).u16(1252).u16(0);
    // The length 5 covers "keep" and its NUL; three more zero bytes fill the value up to 16 bytes
    // in all.
    keep.u32(VT_LPSTR).u32(5).raw(std::string("keep\0\0\0\0", 8));
    std::uint32_t table = 8 + 8 * 4;
    Bytes s2;
    // With a table of 40 bytes, the dictionary lies at 40, the code page at 76, "keep" at 84 and
    // the time at 100. The section is thus 112 bytes long. The values must be appended below in
    // this same order.
    std::uint32_t o0 = table, o1 = o0 + static_cast<std::uint32_t>(dict.s.size()), o2 = o1 + 8, o3 = o2 + 16;
    s2.u32(o3 + 12).u32(4).u32(0).u32(o0).u32(1).u32(o1).u32(2).u32(o2).u32(3).u32(o3);
    s2.raw(dict.s).raw(cp.s).raw(keep.s).raw(when.s);
    Bytes head;
    // The header takes 28 bytes and each of the two section entries 20, so the first section
    // starts at 68 and the second at 68 + 40 = 108.
    head.u16(0xFFFE).u16(0).u32(0x00020006).raw(std::string(16, '\0')).u32(2);
    head.raw(guidBytes(FMTID_DocSummaryInformation)).u32(68).raw(guidBytes(FMTID_UserDefinedProperties));
    head.u32(68 + static_cast<std::uint32_t>(s1.s.size()));
    firstSection = s1.s;
    whenValue = when.s;
    return head.s + s1.s + s2.s;
}

// Gives an empty string when the stream can't be opened, which then fails the caller's searches
// for expected bytes.
std::string readStream(Storage& root, const std::u16string& name) {
    StreamPtr s;
    if (root.openStream(name, STGM_READ | STGM_SHARE_EXCLUSIVE, s) != S_OK)
        return {};
    StatInfo info;
    s->stat(info);
    std::string out(info.size, '\0');
    std::uint32_t got = 0;
    s->read(out.data(), static_cast<std::uint32_t>(out.size()), &got);
    return out;
}

std::string olefileView(const std::filesystem::path& path) {
    auto r = trmtest::run({trmtest::python(), (trmtest::sourceDir() / "code/platform/olestorage/tests/user_properties.py").string(),
                           path.string()});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output;
}

TEST(PropertySets, UserDefinedSetIsCreatedOnlyWhenWritten) {
    trmtest::TempDir dir;
    auto path = dir / "new.doc";
    StoragePtr root;
    ASSERT_EQ(createStorage(wide(path), kCreate, root), S_OK);
    std::unique_ptr<UserDefinedProperties> props;
    EXPECT_EQ(UserDefinedProperties::open(root, false, props), STG_E_FILENOTFOUND);
    PropertyValue v;
    EXPECT_EQ(readPropertyById(*root, FMTID_DocSummaryInformation, 0x17, v), STG_E_FILENOTFOUND);
    StreamPtr none;
    // The two failed lookups above must not have created the stream as a side effect.
    EXPECT_EQ(root->openStream(kSetStream, STGM_READ | STGM_SHARE_EXCLUSIVE, none), STG_E_FILENOTFOUND);

    ASSERT_EQ(UserDefinedProperties::create(root, props), S_OK);
    EXPECT_FALSE(props->isAnsi());
    ASSERT_EQ(props->write(u"QVTAG", PropertyValue::blob(std::string("\x01\x02\x91\x40", 4))), S_OK);
    ASSERT_EQ(props->write(u"QVTAG2", PropertyValue::lpstr("01029140")), S_OK);
    ASSERT_EQ(props->write(u"Gr\u00fc\u00dfe", PropertyValue::lpwstr(u"\u00e9t\u00e9")), S_OK);
    ASSERT_EQ(props->write(u"qvtag", PropertyValue::blob("AB")), S_OK); // same name: replaced
    ASSERT_EQ(props->commit(), S_OK);
    ASSERT_EQ(root->commit(), S_OK);
    // The set and the storage are both released, so what follows is read from the file and not
    // from objects still in memory.
    props.reset();
    root.reset();

    ASSERT_EQ(openStorage(wide(path), STGM_READ | STGM_SHARE_DENY_WRITE, root), S_OK);
    ASSERT_EQ(UserDefinedProperties::open(root, false, props), S_OK);
    ASSERT_EQ(props->read(u"QVTAG", v), S_OK);
    EXPECT_EQ(v.type, VT_BLOB);
    EXPECT_EQ(v.bytes, "AB");
    ASSERT_EQ(props->read(u"QVTAG2", v), S_OK);
    EXPECT_EQ(v.type, VT_LPSTR);
    EXPECT_EQ(v.bytes, "01029140");
    // S_FALSE means that the set exists but lacks the name; a missing set gives
    // STG_E_FILENOTFOUND, as above.
    EXPECT_EQ(props->read(u"Missing", v), S_FALSE);
    // The set was opened with false as its second argument, and a write to it is refused.
    EXPECT_EQ(props->write(u"X", PropertyValue::blob("")), STG_E_ACCESSDENIED);

    // The write under "qvtag" replaced the value but kept the first spelling and place. Code page
    // 1200 is UTF-16, which fits isAnsi() being false for a new set.
    EXPECT_EQ(olefileView(path), "summary [(1, 1200)]\n"
                                 "user QVTAG b'AB'\n"
                                 "user QVTAG2 b'01029140'\n"
                                 "user Gr\u00fc\u00dfe '\u00e9t\u00e9\\x00'\n"); // olefile keeps the NUL
}

TEST(PropertySets, WritingAnAnsiSetKeepsEveryOtherPropertyAndSection) {
    trmtest::TempDir dir;
    auto path = dir / "ansi.doc";
    std::string first, when;
    {
        StoragePtr root;
        ASSERT_EQ(createStorage(wide(path), kCreate, root), S_OK);
        StreamPtr s;
        ASSERT_EQ(root->createStream(kSetStream, kCreate, s), S_OK);
        std::string bytes = ansiSetStream(first, when);
        ASSERT_EQ(s->write(bytes.data(), static_cast<std::uint32_t>(bytes.size()), nullptr), S_OK);
        ASSERT_EQ(root->commit(), S_OK);
    }
    StoragePtr root;
    ASSERT_EQ(openStorage(wide(path), STGM_READWRITE | STGM_SHARE_EXCLUSIVE, root), S_OK);
    PropertyValue v;
    ASSERT_EQ(readPropertyById(*root, FMTID_DocSummaryInformation, 0x17, v), S_OK);
    // 0x000B0000 carries the 11 of version 11.0 in its upper half; olefile prints the same value
    // below as 720896.
    EXPECT_EQ(v.int32(), 0x000B0000);
    EXPECT_EQ(readPropertyById(*root, FMTID_DocSummaryInformation, 0x99, v), S_FALSE);

    std::unique_ptr<UserDefinedProperties> props;
    ASSERT_EQ(UserDefinedProperties::open(root, true, props), S_OK);
    EXPECT_TRUE(props->isAnsi());
    // Names are found without regard to case: the dictionary holds "Existing".
    ASSERT_EQ(props->read(u"EXISTING", v), S_OK);
    EXPECT_EQ(v.bytes, "keep");
    // The explicit length matters, as the blob begins with a zero byte that would otherwise end
    // the string at once.
    ASSERT_EQ(props->write(u"QVTAG", PropertyValue::blob(std::string("\x00\x08\x01", 3))), S_OK);
    ASSERT_EQ(props->write(u"QVTAG2", PropertyValue::lpstr("000801")), S_OK);
    // In code page 1252 the last letter is the single byte E9, and olefile must show that byte
    // unconverted.
    ASSERT_EQ(props->write(u"Existing", PropertyValue::lpstr("caf\xe9")), S_OK);
    ASSERT_EQ(props->commit(), S_OK);
    ASSERT_EQ(root->commit(), S_OK);

    std::string after = readStream(*root, kSetStream);
    // The whole first section is searched for as one run of bytes, so a reordering or new padding
    // inside it would fail as well.
    EXPECT_NE(after.find(first), std::string::npos) << "first section changed";
    EXPECT_NE(after.find(when), std::string::npos) << "untouched value changed";
    // olefile gives the time in whole seconds since 1601, the 100-ns count divided by ten million.
    EXPECT_EQ(olefileView(path), "summary [(1, 1252), (23, 720896)]\n"
                                 "user Existing b'caf\\xe9'\n"
                                 "user When 13135623841\n"
                                 "user QVTAG b'\\x00\\x08\\x01'\n"
                                 "user QVTAG2 b'000801'\n");
}

TEST(PropertySets, DamagedStreamsAreRefused) {
    std::string first, when;
    const std::string good = ansiSetStream(first, when);
    auto set32 = [](std::string& s, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s[at + i] = static_cast<char>(v >> (8 * i));
    };
    // The second section starts at 108. From there, +12 is the dictionary's offset field and +40+8
    // the length of its first name. In the header, 24 is the section count and 64 the second
    // section's offset. Moving the dictionary to 74 leaves it two bytes before the code page at
    // 76, too few even for its entry count.
    const std::size_t s2 = 68 + first.size();
    struct Case {
        const char* what;
        std::function<void(std::string&)> patch;
    } cases[] = {
        {"byte order", [](std::string& s) { s[0] = 0; }},
        {"section count larger than the stream", [&](std::string& s) { set32(s, 24, 0x10000000); }},
        {"section past the end", [&](std::string& s) { set32(s, 64, 0x7FFFFFF0); }},
        {"property offset past the section", [&](std::string& s) { set32(s, s2 + 12, 0x1000); }},
        {"dictionary name longer than the section", [&](std::string& s) { set32(s, s2 + 40 + 8, 0x7FFFFFFF); }},
        {"cut short", [](std::string& s) { s.resize(50); }},
        {"dictionary squeezed to two bytes by the next value", [&](std::string& s) { set32(s, s2 + 12, 76 - 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an intact copy, so just one thing is wrong at a time.
        std::string bytes = good;
        c.patch(bytes);
        PropertySetStream set;
        EXPECT_EQ(set.parse(bytes), STG_E_INVALIDHEADER);
    }
    PropertySetStream set;
    ASSERT_EQ(set.parse(good), S_OK);
    EXPECT_EQ(set.serialize(), good); // unchanged sets are written back as they were
}

// A real workbook's report generator wrote the user-defined section's size a few bytes past the
// stream's end, with every property inside: the set reads, and is written back with the size cut
// to what is there.
TEST(PropertySets, SectionSizePastTheStreamsEndIsCappedAndCorrected) {
    std::string first, when;
    const std::string good = ansiSetStream(first, when);
    const std::size_t s2 = 68 + first.size();
    std::string overrun = good;
    // The low byte of the size goes from 112 to 118, without a carry into the next byte.
    overrun[s2] = static_cast<char>(overrun[s2] + 6);
    // The first pass writes the set back untouched and the second after adding a property, so the
    // size is checked on both ways through serialize.
    for (const bool change : {false, true}) {
        SCOPED_TRACE(change);
        PropertySetStream set;
        ASSERT_EQ(set.parse(overrun), S_OK);
        PropertyValue v;
        ASSERT_EQ(set.readByName(FMTID_UserDefinedProperties, u"Existing", v), S_OK);
        EXPECT_EQ(v.bytes, "keep");
        if (!change) {
            // Even without a change the output differs from the input: the size field is back at
            // 112, which makes it equal to the intact stream.
            EXPECT_EQ(set.serialize(), good);
            continue;
        }
        ASSERT_EQ(set.writeByName(FMTID_UserDefinedProperties, u"QVTAG2", PropertyValue::lpstr("0801")), S_OK);
        const std::string written = set.serialize();
        PropertySetStream again;
        ASSERT_EQ(again.parse(written), S_OK);
        ASSERT_EQ(again.readByName(FMTID_UserDefinedProperties, u"QVTAG2", v), S_OK);
        EXPECT_EQ(v.bytes, "0801");
        // Two bytes are enough for a section this small. The user-defined section is the last one
        // and still starts at s2, so its size must reach exactly to the end of the stream.
        const std::size_t size = static_cast<unsigned char>(written[s2]) | static_cast<unsigned char>(written[s2 + 1]) << 8;
        EXPECT_EQ(size, written.size() - s2);
    }
}

} // namespace
