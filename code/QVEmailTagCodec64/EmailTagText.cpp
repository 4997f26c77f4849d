/*
 * Turns an EmailTagInfo record into the tag's JSON text and reads two forms of that text back.
 * Building puts four string members into a ValueCollection, writes it as UTF-16 JSON, converts
 * that to UTF-8 and adds a NUL. Both parsers start by resetting info to the not-set values, widen
 * bytes to one UTF-16 unit each, let readJsonText build a collection and look up the members they
 * need. They store fields only once the required members are there and the time converts, so a
 * refused tag leaves info not set. Version text is treated leniently and cannot fail a parse.
 */
#include "QVEmailTagCodec64/EmailTagText.h"

#include "QVEmailTagCodec64/FileTimeText.h"
#include "QVEmailTagCodec64/JsonText.h"
#include "QVEmailTagCodec64/Json_p.h"
#include "QVEmailTagCodec64/NamedValueBase.h"
#include "QVEmailTagCodec64/ValueCollection.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qvemailtag {

namespace {

constexpr std::u16string_view kVersionName = u"V";
constexpr std::u16string_view kTimeName = u"LO";
constexpr std::u16string_view kHiddenContentName = u"HCR";
constexpr std::u16string_view kProducerName = u"P";

constexpr std::u16string_view kLegacyVersionName = u"Version";
constexpr std::u16string_view kLegacyTimeName = u"LastModifiedByOptimiser";
constexpr std::string_view kLegacyHiddenContentMember = "\"HiddenContentRemoved\":true";
constexpr std::int32_t kLegacyProducer = 5;

std::u16string decimal(std::int32_t value) {
    // The longest result, "-2147483648", takes 11 characters, so to_chars cannot run out of room.
    // Its output is ASCII, which makes widening char by char correct.
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return std::u16string(digits, result.ptr);
}

std::string toUtf8(const std::u16string& text) {
    rapidjson::GenericStringStream<JsonEncoding> in(text.c_str());
    rapidjson::GenericStringBuffer<rapidjson::UTF8<char>, ThrowingAllocator> out;
    // The loop ends by position, not at a zero unit, so a NUL inside the text is converted too. An
    // unpaired surrogate makes Transcode fail, and the whole result is then empty rather than cut
    // short.
    while (in.Tell() < text.size()) {
        if (!rapidjson::Transcoder<JsonEncoding, rapidjson::UTF8<char>>::Transcode(in, out))
            return {};
    }
    return std::string(out.GetString(), out.GetSize());
}

struct LeadingInteger {
    bool hasDigits = false;
    bool inInt32Range = true;
    std::int32_t value = 0; // clamped to the 32-bit range
};

// Decimal integer at the start of text in the manner of the C library's
// strtol, but independent of the C locale: leading blanks, an optional sign,
// then digits up to the first non-digit.
LeadingInteger readLeadingInteger(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    LeadingInteger result;
    std::int64_t magnitude = 0;
    // The negative side reaches one further: "-2147483648" has magnitude 2147483648 and is still
    // in range, while "2147483648" is not.
    const std::int64_t limit = negative ? -static_cast<std::int64_t>(INT32_MIN) : INT32_MAX;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        result.hasDigits = true;
        magnitude = magnitude * 10 + (text[i] - u'0');
        // Clamping inside the loop keeps magnitude small enough that the next multiplication by
        // ten cannot overflow 64 bits, however many digits follow. "99999999999" ends as
        // 2147483647 with inInt32Range false.
        if (magnitude > limit) {
            result.inInt32Range = false;
            magnitude = limit;
        }
    }
    result.value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return result;
}

// "major.minor.build"; exactly three parts or all stay -1. The first part
// without digits or out of range stops the reading; earlier parts keep theirs.
void readVersionText(std::u16string_view text, EmailTagInfo& info) {
    info.versionMajor = info.versionMinor = info.versionBuild = -1;
    if (text.empty())
        return;
    std::vector<std::u16string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t dot = text.find(u'.', start);
        parts.push_back(text.substr(start, dot == std::u16string_view::npos ? dot : dot - start));
        if (dot == std::u16string_view::npos)
            break;
        start = dot + 1;
    }
    // Empty parts count, so "1..2" has three parts and "1.2" has two. The first gives 1, -1, -1
    // because its middle part has no digits; the second leaves -1 in all three fields.
    if (parts.size() != 3)
        return;
    std::int32_t* fields[] = {&info.versionMajor, &info.versionMinor, &info.versionBuild};
    for (std::size_t i = 0; i < 3; ++i) {
        const LeadingInteger part = readLeadingInteger(parts[i]);
        // Digits followed by other characters are accepted: "11.20.5b" gives 11, 20, 5, whereas
        // "11.20.b5" gives 11, 20, -1.
        if (!part.hasDigits || !part.inInt32Range)
            return;
        *fields[i] = part.value;
    }
}

// The member's text when it is present as a non-empty string.
std::optional<std::u16string> nonEmptyString(const ValueCollection& collection, std::u16string_view name) {
    const auto value = collection.findString(name);
    if (!value || value->value().empty())
        return std::nullopt;
    return value->value();
}

// "year:month:day:hour:minute:second" with one- or two-digit parts after the
// year, rewritten as YYYYMMDDTHHMMSS; empty unless that gives 15 characters.
std::u16string legacyTimeText(std::u16string_view text) {
    std::vector<std::u16string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t colon = text.find(u':', start);
        parts.push_back(text.substr(start, colon == std::u16string_view::npos ? colon : colon - start));
        if (colon == std::u16string_view::npos)
            break;
        start = colon + 1;
    }
    if (parts.size() != 6)
        return {};
    std::u16string result(parts[0]);
    for (std::size_t i = 1; i < 6; ++i) {
        if (i == 3)
            result += u'T';
        // Only one-digit parts are padded. "2011:3:7:9:05:2" becomes "20110307T090502": the T goes
        // in before the fourth part, and the 3, 7, 9 and 2 each gain a zero.
        if (parts[i].size() == 1)
            result += u'0';
        result += parts[i];
    }
    // This checks the length alone; whether the characters are digits and form a real date is left
    // to timeTextToFileTime.
    return result.size() == 15 ? result : std::u16string();
}

} // namespace

EmailTagInfo notSetEmailTag() {
    EmailTagInfo info{};
    // Zero is a value these fields can really hold, so -1 marks them as not read.
    info.producer = info.versionMajor = info.versionMinor = info.versionBuild = -1;
    info.optimisedTime = 0;
    info.hiddenContentRemoved = 0;
    return info;
}

std::string buildEmailTagText(const EmailTagInfo& info) {
    const std::u16string producer = decimal(info.producer);
    const std::u16string time = fileTimeToTimeText(info.optimisedTime);
    if (time.empty())
        return {};
    // Not-set parts are written as they are, giving "-1.-1.-1", which readVersionText reads back
    // as -1 in each field.
    const std::u16string version =
        decimal(info.versionMajor) + u'.' + decimal(info.versionMinor) + u'.' + decimal(info.versionBuild);

    ValueCollection tag;
    tag.append(std::make_shared<PersistencyStringValue>(std::u16string(kVersionName), version));
    tag.append(std::make_shared<PersistencyStringValue>(std::u16string(kTimeName), time));
    tag.append(std::make_shared<PersistencyStringValue>(std::u16string(kHiddenContentName),
                                                        info.hiddenContentRemoved != 0 ? u"1" : u"0"));
    tag.append(std::make_shared<PersistencyStringValue>(std::u16string(kProducerName), producer));

    std::string text = toUtf8(writeJsonObject(tag));
    if (text.empty())
        return {};
    // The NUL becomes part of the string, so size() includes it and a caller copying size() bytes
    // copies the terminator as well.
    text.push_back('\0');
    return text;
}

bool parseEmailTagText(const unsigned char* data, std::size_t length, EmailTagInfo& info) {
    info = notSetEmailTag();
    std::u16string text;
    for (std::size_t i = 0; i < length && data[i] != 0; ++i)
        text.push_back(data[i]); // one character per byte
    // The collection exists even when the text is no JSON at all; it is then empty, and the member
    // check below refuses the tag.
    const auto tag = readJsonText(text);

    const auto version = nonEmptyString(*tag, kVersionName);
    const auto time = nonEmptyString(*tag, kTimeName);
    const auto hidden = nonEmptyString(*tag, kHiddenContentName);
    const auto producer = nonEmptyString(*tag, kProducerName);
    if (!version || !time || !hidden || !producer)
        return false;
    // Zero stands for time text that could not be converted. The text "16010101T000000" also
    // converts to zero, so a tag with that time is refused as well.
    const std::uint64_t fileTime = timeTextToFileTime(*time);
    if (fileTime == 0)
        return false;

    info.optimisedTime = fileTime;
    // Any non-empty text other than exactly "1" reads as 0.
    info.hiddenContentRemoved = *hidden == u"1" ? 1 : 0;
    readVersionText(*version, info);
    // Unlike a version part, the producer is not checked for digits or range: "abc" gives 0, and a
    // number too large gives the nearest 32-bit limit.
    info.producer = readLeadingInteger(*producer).value;
    return true;
}

bool parseLegacyEmailTag(const unsigned char* data, std::size_t length, EmailTagInfo& info) {
    info = notSetEmailTag();
    // UTF-16 units take two bytes each, so an odd length cannot be this form.
    if (length % 2 != 0)
        return false;
    // Only the low byte of each UTF-16 unit is kept; the older writer produced ASCII.
    std::string bytes;
    bytes.reserve(length / 2);
    for (std::size_t i = 0; i < length; i += 2)
        bytes.push_back(static_cast<char>(data[i]));
    // This searches the raw bytes, including those after a NUL, for one exact spelling: a blank
    // after the colon would prevent a match. No match simply means 0 and does not fail the parse.
    const bool hiddenContentRemoved = bytes.find(kLegacyHiddenContentMember) != std::string::npos;

    std::u16string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        if (c == '\0')
            break; // the end of the text for the JSON reader
        text.push_back(static_cast<unsigned char>(c));
    }
    const auto tag = readJsonText(text);

    const auto version = nonEmptyString(*tag, kLegacyVersionName);
    const auto time = nonEmptyString(*tag, kLegacyTimeName);
    if (!version || !time)
        return false;
    // A time that legacyTimeText cannot rearrange comes back empty, which timeTextToFileTime turns
    // into 0, so one check covers both steps.
    const std::uint64_t fileTime = timeTextToFileTime(legacyTimeText(*time));
    if (fileTime == 0)
        return false;

    info.optimisedTime = fileTime;
    // No producer is looked up in this form; a fixed value is stored instead.
    info.producer = kLegacyProducer;
    readVersionText(*version, info);
    info.hiddenContentRemoved = hiddenContentRemoved ? 1 : 0;
    return true;
}

} // namespace qvemailtag
