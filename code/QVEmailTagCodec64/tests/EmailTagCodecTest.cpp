/*
 * Checks the two codec functions from outside, by comparing whole byte strings and whole records.
 * The encode and decode tests run tables of named cases: fileTimeOfUnix and record build the
 * records, tagBytes and utf16le build the bytes, and SCOPED_TRACE puts the case's name into a
 * failure message. Several buffers and records are filled with a marker beforehand, so that a
 * write by a refused call or past the tag shows up. The last test loads the library by path and
 * calls both functions through looked-up pointers. The tests share only constants and helpers, so
 * they can run in any order.
 */
#include "QVEmailTagCodec64/QVEmailTagCodec64.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// The record is declared at global scope, so its operators live there too.
static bool operator==(const EmailTagInfo& a, const EmailTagInfo& b) {
    // Compares field by field for EXPECT_EQ; a field added to EmailTagInfo must be added here too,
    // or a difference in it goes unnoticed.
    return a.producer == b.producer && a.versionMajor == b.versionMajor && a.versionMinor == b.versionMinor &&
           a.versionBuild == b.versionBuild && a.optimisedTime == b.optimisedTime &&
           a.hiddenContentRemoved == b.hiddenContentRemoved;
}

// Googletest picks this up to print a record in a failed comparison; without it the message shows
// raw bytes.
static std::ostream& operator<<(std::ostream& os, const EmailTagInfo& i) {
    return os << "{P " << i.producer << ", V " << i.versionMajor << '.' << i.versionMinor << '.' << i.versionBuild
              << ", time " << i.optimisedTime << ", HCR " << i.hiddenContentRemoved << '}';
}

namespace {

using Bytes = std::vector<unsigned char>;

constexpr uint64_t kTicksPerSecond = 10'000'000;

// FILETIME of a Unix time: 11644473600 seconds lie between 1601 and 1970.
constexpr uint64_t fileTimeOfUnix(int64_t unixSeconds) {
    // The sum is formed in signed arithmetic, so times before 1970 work too. It must not be
    // negative, which limits the input to -11644473600, giving 0, and later. The multiplication
    // comes after the cast: the end of year 9999 gives about 2.65e18, well within 64 bits.
    return static_cast<uint64_t>(unixSeconds + 11'644'473'600LL) * kTicksPerSecond;
}

// 1706696100 is 2024-01-31 10:15:00 UTC; with the offset that is 13351169700 seconds, or
// 133511697000000000 ticks.
constexpr uint64_t k20240131T101500 = fileTimeOfUnix(1'706'696'100);
constexpr uint64_t k20190307T090500 = fileTimeOfUnix(1'551'949'500);
// Last whole second with a four-digit year. Adding kTicksPerSecond - 1 ticks stays within it; one
// tick more reaches year 10000, which the encoder refuses.
constexpr uint64_t k99991231T235959 = fileTimeOfUnix(253'402'300'799);

EmailTagInfo record(int32_t producer, int32_t major, int32_t minor, int32_t build, uint64_t time, int32_t hidden) {
    // Starts uninitialised, so each field needs its assignment below; the parameters follow the
    // order of the fields.
    EmailTagInfo info;
    info.producer = producer;
    info.versionMajor = major;
    info.versionMinor = minor;
    info.versionBuild = build;
    info.optimisedTime = time;
    info.hiddenContentRemoved = hidden;
    return info;
}

Bytes utf8(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes join(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Text plus the NUL the writer puts at the end.
Bytes tagBytes(const std::string& text) {
    Bytes b = utf8(text);
    b.push_back(0);
    return b;
}

// The older form: each character as a little-endian UTF-16 unit.
Bytes utf16le(const std::string& text) {
    Bytes b;
    for (const char c : text) {
        // The zero high byte is right for ASCII only, which is what the cases pass: '{' becomes 7B
        // 00.
        b.push_back(static_cast<unsigned char>(c));
        b.push_back(0);
    }
    return b;
}

// 54 characters, so 55 bytes with the NUL; the buffer tests use these numbers. P stands last, and
// the decode cases rely on it: dropping one character removes the closing brace, dropping three
// leaves P's value just opened, and substr(1) removes the opening brace so that other members can
// be put in front.
const std::string kTag = R"({"V":"9.1.4","LO":"20240131T101500","HCR":"1","P":"0"})";

// ---------------------------------------------------------------------------

struct EncodeCase {
    const char* what;
    EmailTagInfo info;
    std::optional<std::string> text; // nullopt: the tag cannot be built
};

TEST(EmailTagEncode, WritesCompactTagsOrFailsWithZero) {
    const EncodeCase cases[] = {
        {"half a second is cut off", record(0, 9, 1, 4, k20240131T101500 + kTicksPerSecond / 2, 1), kTag},
        {"fraction just below a second is not rounded up",
         record(0, 9, 1, 4, k20240131T101500 + kTicksPerSecond - 1, 1), kTag},
        {"any non-zero flag is written as 1, negative parts keep their sign",
         record(-12, -1, 0, 2147483647, k20190307T090500, 7),
         R"({"V":"-1.0.2147483647","LO":"20190307T090500","HCR":"1","P":"-12"})"},
        {"time 0 is the first second of 1601", record(0, 1, 2, 3, 0, 0),
         R"({"V":"1.2.3","LO":"16010101T000000","HCR":"0","P":"0"})"},
        {"leap day", record(2147483647, 1, 2, 3, fileTimeOfUnix(951'782'400), 0),
         R"({"V":"1.2.3","LO":"20000229T000000","HCR":"0","P":"2147483647"})"},
        {"last second of 9999", record(0, 1, 2, 3, k99991231T235959 + kTicksPerSecond - 1, 0),
         R"({"V":"1.2.3","LO":"99991231T235959","HCR":"0","P":"0"})"},
        {"year 10000 does not fit the time text", record(0, 1, 2, 3, k99991231T235959 + kTicksPerSecond, 0),
         std::nullopt},
        {"largest FILETIME", record(0, 1, 2, 3, UINT64_MAX, 0), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int size = EncodeEmailTag(&c.info, nullptr, 0);
        // The longest tag in the table takes 67 bytes, so 128 leave room for the marker check at
        // buffer[written] below.
        std::array<unsigned char, 128> buffer;
        // 0xCD cannot occur in a tag here, as the expected texts are pure ASCII; a byte that still
        // holds it was not written.
        buffer.fill(0xCD);
        const int written = EncodeEmailTag(&c.info, buffer.data(), static_cast<int>(buffer.size()));
        if (!c.text) {
            EXPECT_EQ(size, 0);
            EXPECT_EQ(written, 0);
            EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](unsigned char b) { return b == 0xCD; }));
            continue;
        }
        const Bytes expected = tagBytes(*c.text);
        // ASSERT rather than EXPECT: with a wrong size the ranges taken from buffer below could
        // run past its end.
        ASSERT_EQ(size, static_cast<int>(expected.size()));
        ASSERT_EQ(written, size);
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + written), expected);
        EXPECT_EQ(buffer[static_cast<std::size_t>(written)], 0xCD) << "nothing written past the tag";

        EmailTagInfo decoded{};
        if (c.info.optimisedTime >= kTicksPerSecond) { // time 0 is "no tag"
            ASSERT_TRUE(DecodeEmailTag(buffer.data(), written, &decoded));
            EmailTagInfo expectedRecord = c.info;
            // The text has whole seconds, so the remainder is lost: for the half-second case
            // 5,000,000 ticks are taken off before comparing.
            expectedRecord.optimisedTime -= c.info.optimisedTime % kTicksPerSecond;
            expectedRecord.hiddenContentRemoved = c.info.hiddenContentRemoved != 0;
            EXPECT_EQ(decoded, expectedRecord);
        }
    }
}

TEST(EmailTagEncode, BufferSizesAndNullRecord) {
    const EmailTagInfo info = record(0, 9, 1, 4, k20240131T101500, 1);
    EXPECT_EQ(EncodeEmailTag(&info, nullptr, 0), 55);
    EXPECT_EQ(EncodeEmailTag(&info, nullptr, -1), 55) << "a null buffer is a size query whatever the length";

    // Guard bytes on both sides show that a refused or accepted call stays inside.
    for (const int length : {54, 0, -5, 55, 100}) {
        // 54 is one byte too few, 55 an exact fit and 100 has room to spare; 0 and -5 with a real
        // buffer are refusals, unlike the size query above.
        SCOPED_TRACE(length);
        std::vector<unsigned char> memory(4 + 100 + 4, 0xAB);
        unsigned char* buffer = memory.data() + 4;
        const int result = EncodeEmailTag(&info, buffer, length);
        const std::size_t written = length >= 55 ? 55 : 0;
        EXPECT_EQ(result, static_cast<int>(written));
        if (written) {
            EXPECT_EQ(Bytes(buffer, buffer + written), tagBytes(kTag));
        }
        for (std::size_t i = 0; i < memory.size(); ++i) {
            // With 55 bytes written, indexes 4 to 58 may have changed; with 0 written, the
            // condition holds for each byte of memory.
            if (i < 4 || i >= 4 + written) {
                ASSERT_EQ(memory[i], 0xAB) << "byte " << i;
            }
        }
    }

    EXPECT_EQ(EncodeEmailTag(nullptr, nullptr, 0), 0);
    unsigned char buffer[100];
    EXPECT_EQ(EncodeEmailTag(nullptr, buffer, sizeof buffer), 0);
}

// ---------------------------------------------------------------------------

struct DecodeCase {
    const char* what;
    Bytes data;
    std::optional<EmailTagInfo> expected; // nullopt: decoding fails
};

// The values go in unescaped, so a quote or backslash in an argument would change the JSON around
// it.
std::string tagWith(const std::string& v, const std::string& lo, const std::string& hcr, const std::string& p) {
    return R"({"V":")" + v + R"(","LO":")" + lo + R"(","HCR":")" + hcr + R"(","P":")" + p + R"("})";
}

// nestedArrays(3) is "[[[]]]"; the brackets are balanced, so with 100000 levels the depth alone is
// what can stop a parser.
std::string nestedArrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The cases mark where leniency ends. In the current form, reading may break off once V, LO, HCR
// and P were read as strings, and the tag still counts; a break before that fails. A malformed
// version gives parts of -1, while an empty version, an empty P or a bad time fails the whole tag.
TEST(EmailTagDecode, ReadsCurrentAndOlderTagsLeniently) {
    const auto ok = [](int32_t p, int32_t ma, int32_t mi, int32_t b, uint64_t t, int32_t h) {
        return std::optional<EmailTagInfo>(record(p, ma, mi, b, t, h));
    };
    const auto fails = std::optional<EmailTagInfo>();
    const auto tag941 = ok(0, 9, 1, 4, k20240131T101500, 1);
    // Left without its closing brace, so that cases can add more members, a brace or nothing. Its
    // unpadded time 2019:3:7:9:5:0 is the same instant as k20190307T090500.
    const std::string legacy = R"({"Version":"8.0.2","LastModifiedByOptimiser":"2019:3:7:9:5:0")";

    const DecodeCase cases[] = {
        // the current form
        {"written tag", tagBytes(kTag), tag941},
        {"without the NUL", utf8(kTag), tag941},
        {"bytes after the first NUL are ignored", join(tagBytes(kTag + R"(<"V":"1.1.1">)"), utf8("garbage")), tag941},
        {"text after the object is ignored", utf8(kTag + R"({"V":"1.1.1"})"), tag941},
        {"closing brace missing", utf8(kTag.substr(0, kTag.size() - 1)), tag941},
        {"syntax error after the fourth member", utf8(kTag.substr(0, kTag.size() - 1) + R"(,"X":tru})"), tag941},
        {"cut inside the fourth member", utf8(kTag.substr(0, kTag.size() - 3)), fails},
        {"members in another order, blanks and extra members",
         utf8(R"( { "P" : "3", "x":[{"a":1},2,null], "HCR":"0", "LO":"20240131T101500", "V":"9.1.4", "n":1.5 })"),
         ok(3, 9, 1, 4, k20240131T101500, 0)},
        {"escaped characters", utf8(R"({"V":"9.1.4","LO":"2024013\u0031T101500","HCR":"\u0031","P":"0"})"), tag941},
        {"escaped surrogate pair and escaped backslash before u",
         utf8(R"({"x":"\uD83D\uDE00","y":"\\uDD40",)" + kTag.substr(1)), tag941},
        {"unpaired low surrogate escape stops the reading",
         utf8(kTag.substr(0, kTag.size() - 1) + R"(,"x":"\uDD40","V":"1.1.1"})"), tag941},
        {"unpaired low surrogate escape before the members", utf8(R"({"x":"a\udc00",)" + kTag.substr(1)), fails},
        {"HCR true as text is 0", tagBytes(tagWith("9.1.4", "20240131T101500", "true", "0")),
         ok(0, 9, 1, 4, k20240131T101500, 0)},
        {"HCR 01 is 0", tagBytes(tagWith("9.1.4", "20240131T101500", "01", "0")), ok(0, 9, 1, 4, k20240131T101500, 0)},
        {"HCR as a JSON boolean", utf8(R"({"V":"9.1.4","LO":"20240131T101500","HCR":true,"P":"0"})"), fails},
        {"without P", utf8(R"({"V":"9.1.4","LO":"20240131T101500","HCR":"1"})"), fails},
        {"P as a JSON number", utf8(R"({"V":"9.1.4","LO":"20240131T101500","HCR":"1","P":0})"), fails},
        {"first P is a number, second a string", utf8(R"({"P":0,"V":"9.1.4","LO":"20240131T101500","HCR":"1","P":"0"})"),
         fails},
        {"empty P", tagBytes(tagWith("9.1.4", "20240131T101500", "1", "")), fails},
        {"members of a nested object do not count",
         utf8(R"({"V":"9.1.4","LO":"20240131T101500","HCR":"1","o":{"P":"0"}})"), fails},
        {"member names are case-sensitive", utf8(R"({"v":"9.1.4","LO":"20240131T101500","HCR":"1","P":"0"})"), fails},
        {"P read like atoi", tagBytes(tagWith("9.1.4", "20240131T101500", "1", " -12x")),
         ok(-12, 9, 1, 4, k20240131T101500, 1)},
        {"P without digits is 0", tagBytes(tagWith("9.1.4", "20240131T101500", "1", "x1")),
         ok(0, 9, 1, 4, k20240131T101500, 1)},
        {"P beyond 32 bits is clamped", tagBytes(tagWith("9.1.4", "20240131T101500", "1", "99999999999")),
         ok(2147483647, 9, 1, 4, k20240131T101500, 1)},
        // version rules
        {"two-part version", tagBytes(tagWith("9.1", "20240131T101500", "1", "0")),
         ok(0, -1, -1, -1, k20240131T101500, 1)},
        {"four-part version", tagBytes(tagWith("9.1.4.0", "20240131T101500", "1", "0")),
         ok(0, -1, -1, -1, k20240131T101500, 1)},
        {"second part without digits", tagBytes(tagWith("9.x.4", "20240131T101500", "1", "0")),
         ok(0, 9, -1, -1, k20240131T101500, 1)},
        {"third part beyond 32 bits", tagBytes(tagWith("9.1.2147483648", "20240131T101500", "1", "0")),
         ok(0, 9, 1, -1, k20240131T101500, 1)},
        {"blanks, signs and trailing characters", tagBytes(tagWith(" +9.-2147483648.4abc", "20240131T101500", "1", "0")),
         ok(0, 9, -2147483648, 4, k20240131T101500, 1)},
        {"empty version", tagBytes(tagWith("", "20240131T101500", "1", "0")), fails},
        // time rules
        {"31 February", tagBytes(tagWith("9.1.4", "20240231T101500", "1", "0")), fails},
        {"29 February of a leap year", tagBytes(tagWith("9.1.4", "20000229T000000", "1", "0")),
         ok(0, 9, 1, 4, fileTimeOfUnix(951'782'400), 1)},
        {"29 February 1900", tagBytes(tagWith("9.1.4", "19000229T000000", "1", "0")), fails},
        {"extended form", tagBytes(tagWith("9.1.4", "2024-01-31T10:15", "1", "0")), fails},
        {"fraction of a second", tagBytes(tagWith("9.1.4", "20240131T101500.5", "1", "0")), fails},
        {"hour 24", tagBytes(tagWith("9.1.4", "20240131T240000", "1", "0")), fails},
        {"second 60", tagBytes(tagWith("9.1.4", "20240131T235960", "1", "0")), fails},
        {"space for T", tagBytes(tagWith("9.1.4", "20240131 101500", "1", "0")), fails},
        {"signed field", tagBytes(tagWith("9.1.4", "2024+131T101500", "1", "0")), fails},
        {"before 1601", tagBytes(tagWith("9.1.4", "16001231T235959", "1", "0")), fails},
        {"time 0 means no tag", tagBytes(tagWith("9.1.4", "16010101T000000", "1", "0")), fails},
        {"first second after time 0", tagBytes(tagWith("9.1.4", "16010101T000001", "1", "0")),
         ok(0, 9, 1, 4, kTicksPerSecond, 1)},
        // not JSON, too short, too deep
        {"no JSON at all", tagBytes("V=9.1.4"), fails},
        {"one byte", Bytes{'{'}, fails},
        {"deep nesting after the members stops the reading",
         utf8(kTag.substr(0, kTag.size() - 1) + R"(,"x":)" + nestedArrays(100000) + "}"), tag941},
        {"deep nesting before the members", utf8(R"({"x":)" + nestedArrays(100000) + "," + kTag.substr(1)), fails},
        // the older form
        {"older tag", join(utf16le(legacy + "}"), Bytes{0, 0}), ok(5, 8, 0, 2, k20190307T090500, 0)},
        {"older tag, hidden content removed", utf16le(legacy + R"(,"HiddenContentRemoved":true})"),
         ok(5, 8, 0, 2, k20190307T090500, 1)},
        {"older tag, hidden-content member with blanks",
         utf16le(legacy + R"(, "HiddenContentRemoved" : true})"), ok(5, 8, 0, 2, k20190307T090500, 0)},
        {"older tag, two-digit parts and other members",
         utf16le(R"({"a":[1],"Version":"8.0.2","LastModifiedByOptimiser":"2019:03:07:09:05:00","b":"c"})"),
         ok(5, 8, 0, 2, k20190307T090500, 0)},
        {"older tag, cut after its time", utf16le(legacy), ok(5, 8, 0, 2, k20190307T090500, 0)},
        {"older tag of odd length", join(utf16le(legacy + "}"), Bytes{0}), fails},
        {"older tag, three-digit part", utf16le(R"({"Version":"8.0.2","LastModifiedByOptimiser":"2019:3:7:9:5:000"})"),
         fails},
        {"older tag, five parts", utf16le(R"({"Version":"8.0.2","LastModifiedByOptimiser":"2019:3:7:9:5"})"), fails},
        {"older tag, 30 February", utf16le(R"({"Version":"8.0.2","LastModifiedByOptimiser":"2019:2:30:9:5:0"})"), fails},
        {"older tag without a version", utf16le(R"({"LastModifiedByOptimiser":"2019:3:7:9:5:0"})"), fails},
        {"older tag, current member names", utf16le(kTag), fails},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EmailTagInfo out;
        // Fills the record, so that a failed decode which writes even one field differs from the
        // copy in untouched.
        std::memset(&out, 0x5A, sizeof out);
        EmailTagInfo untouched = out;
        const bool result = DecodeEmailTag(c.data.data(), static_cast<int>(c.data.size()), &out);
        ASSERT_EQ(result, c.expected.has_value());
        if (c.expected)
            EXPECT_EQ(out, *c.expected);
        else
            EXPECT_EQ(std::memcmp(&out, &untouched, sizeof out), 0) << "record written on failure";
    }
}

TEST(EmailTagDecode, RejectsNullAndShortInputAtOnce) {
    const Bytes tag = tagBytes(kTag);
    EmailTagInfo out = record(1, 2, 3, 4, 5, 6);
    const EmailTagInfo before = out;
    // Each refused call has one thing wrong and its other arguments valid, so a failure here
    // points to the check concerned.
    EXPECT_FALSE(DecodeEmailTag(nullptr, 55, &out));
    EXPECT_FALSE(DecodeEmailTag(tag.data(), static_cast<int>(tag.size()), nullptr));
    EXPECT_FALSE(DecodeEmailTag(tag.data(), 0, &out));
    EXPECT_FALSE(DecodeEmailTag(tag.data(), -1, &out));
    EXPECT_FALSE(DecodeEmailTag(tag.data(), 1, &out));
    EXPECT_EQ(out, before);
    // Every prefix of a tag is read within its length, never beyond.
    for (std::size_t n = 2; n < tag.size(); ++n) {
        // A copy that ends at n: a read beyond it leaves the vector instead of finding the rest of
        // the tag.
        const Bytes prefix(tag.begin(), tag.begin() + static_cast<std::ptrdiff_t>(n));
        // tag.size() is 55, so success starts at n = 53, the text without its closing brace, and
        // also holds at 54, without the NUL. At 52 the closing quote of P is missing.
        EXPECT_EQ(DecodeEmailTag(prefix.data(), static_cast<int>(n), &out), n >= tag.size() - 2) << n;
    }
}

TEST(EmailTagLibrary, LoadsByPathAndExportsOnlyItsFunctions) {
    // RTLD_NOW resolves the library's functions at load, so an unresolved one fails here with a
    // dlerror text rather than at a later call.
    void* library = dlopen(QVEMAILTAGCODEC64_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using Encode = int (*)(const EmailTagInfo*, unsigned char*, int);
    using Decode = bool (*)(const unsigned char*, int, EmailTagInfo*);
    // Found by plain name because the header declares both functions extern "C"; the pointer types
    // must be kept equal to that header by hand, as the cast checks nothing.
    const auto encode = reinterpret_cast<Encode>(dlsym(library, "EncodeEmailTag"));
    const auto decode = reinterpret_cast<Decode>(dlsym(library, "DecodeEmailTag"));
    ASSERT_NE(encode, nullptr);
    ASSERT_NE(decode, nullptr);
    // The mangled name of qvemailtag::notSetEmailTag(); it has to change along with that
    // function's name or parameters for the lookup to mean anything.
    EXPECT_EQ(dlsym(library, "_ZN10qvemailtag14notSetEmailTagEv"), nullptr) << "internal function exported";

    const EmailTagInfo info = record(0, 9, 1, 4, k20240131T101500, 1);
    unsigned char buffer[64];
    ASSERT_EQ(encode(&info, buffer, sizeof buffer), 55);
    EmailTagInfo decoded{};
    EXPECT_TRUE(decode(buffer, 55, &decoded));
    // Exact equality holds as the time is a whole second and the flag is already 1.
    EXPECT_EQ(decoded, info);
    // Comes last, because the two pointers must not be called after the library is closed.
    dlclose(library);
}

} // namespace
