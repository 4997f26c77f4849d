// Only this file includes Exiv2.
#include "platform/pdflib/XmpPacket_p.h"

#include <cctype>
#include <mutex>

#include <exiv2/exiv2.hpp>

#include "platform/pdflib/Error.h"

namespace pdflib::detail {

namespace {

// Deeper element nesting than any real packet; the toolkit's RDF reader recurses per level.
constexpr int kMaxElementDepth = 200;

// Created on first use, which C++ makes thread-safe. The mutex is not recursive, so code that runs
// under locked() must not call locked() again.
std::mutex& exiv2Lock() {
    static std::mutex lock;
    return lock;
}

// Runs from locked() with the lock held. Should the first attempt throw, call_once leaves the flag
// unset and the next caller tries again.
void initialiseExiv2() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
    });
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// An unclosed construct gives text.size(), from which the next search finds nothing, so the scan
// in elementDepth() ends.
std::size_t skipPast(std::string_view text, std::size_t from, std::string_view end) {
    const std::size_t at = text.find(end, from);
    return at == std::string_view::npos ? text.size() : at + end.size();
}

// The deepest element nesting of the XML text, roughly: enough to refuse pathological input.
int elementDepth(std::string_view text) {
    int depth = 0, deepest = 0;
    std::size_t i = 0;
    while ((i = text.find('<', i)) != std::string_view::npos) {
        const std::string_view rest = text.substr(i);
        if (startsWith(rest, "<!--")) {
            i = skipPast(text, i, "-->");
        } else if (startsWith(rest, "<![CDATA[")) {
            i = skipPast(text, i, "]]>");
        } else if (startsWith(rest, "<?") || startsWith(rest, "<!")) {
            i = skipPast(text, i, ">");
        } else if (startsWith(rest, "</")) {
            --depth;
            i = skipPast(text, i, ">");
        } else {
            // Tracks the open quote so that a '>' inside an attribute value does not end the tag.
            // In "<a><b x='>'/></a>" the quoted '>' is passed over, the '/' before the real one
            // marks b as empty, and the result is 1.
            char quote = 0;
            std::size_t j = i + 1;
            for (; j < text.size(); ++j) {
                const char c = text[j];
                if (quote) {
                    quote = c == quote ? 0 : quote;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            // A tag cut off by the end of the text counts as opened; one that closes itself adds
            // no level.
            if (j >= text.size() || text[j - 1] != '/')
                deepest = std::max(deepest, ++depth);
            i = j;
        }
    }
    return deepest;
}

// The depth is checked before the parser sees the text, because its recursion would already have
// used the stack by the time it could report an error.
Exiv2::XmpData decode(std::string_view packet) {
    if (elementDepth(packet) > kMaxElementDepth)
        throw Error(kErrorDamaged, "XMP packet nested too deeply");
    Exiv2::XmpData data;
    if (Exiv2::XmpParser::decode(data, std::string(packet)) != 0)
        throw Error(kErrorDamaged, "XMP packet cannot be read");
    return data;
}

// Expands each LF the parser writes to CR LF, so "a\nb" becomes "a\r\nb". The extra sixteenth
// reserved is just a guess at the number of line ends; a longer result still grows as needed.
std::string encode(const Exiv2::XmpData& data) {
    std::string packet;
    if (Exiv2::XmpParser::encode(packet, data, 0) != 0)
        throw Error(kErrorGeneral, "XMP packet cannot be written");
    std::string crlf;
    crlf.reserve(packet.size() + packet.size() / 16);
    for (char c : packet) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    return crlf;
}

// "pdf:Producer" gives "Producer"; a name without a colon comes back whole.
std::string_view localName(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The prefix under which the parser knows the namespace; registers it under `prefix` when new.
std::string prefixFor(std::string_view ns, std::string_view prefix) {
    std::string known = Exiv2::XmpProperties::prefix(std::string(ns));
    // An empty prefix makes this a pure look-up, which property() uses so that reading an unknown
    // namespace registers nothing.
    if (known.empty() && !prefix.empty()) {
        Exiv2::XmpProperties::registerNs(std::string(ns), std::string(prefix));
        // Asked again rather than taken from the argument, so the caller builds its key with the
        // prefix the registry really holds, or gets "" if the registration did not take.
        known = Exiv2::XmpProperties::prefix(std::string(ns));
    }
    return known;
}

// The way into Exiv2 for the public methods that use it: lock first, then initialise, then run the
// body. Exiv2's exceptions leave as Error, so callers need not know the library, and the guard
// releases the lock on a throw as well.
template <class Body> auto locked(Body&& body) {
    std::lock_guard<std::mutex> hold(exiv2Lock());
    initialiseExiv2();
    try {
        return body();
    } catch (const Exiv2::AnyError& e) {
        throw Error(kErrorDamaged, std::string("XMP: ") + e.what());
    }
}

void setLangAlt(Exiv2::XmpData& data, const char* key, const std::string& text) {
    if (text.empty())
        return;
    Exiv2::LangAltValue value;
    // Exiv2 reads the language from the front of the text, so "Report" is passed as
    // "lang=x-default Report" and becomes the default-language entry.
    value.read("lang=x-default " + text);
    data.add(Exiv2::XmpKey(key), &value);
}

// Empty text adds no property, which also keeps out a date that xmpDate() could not read.
void setText(Exiv2::XmpData& data, const char* key, const std::string& text) {
    if (!text.empty())
        data[key] = text;
}

} // namespace

std::string XmpPacket::normalised(std::string_view packet) {
    return locked([&] { return encode(decode(packet)); });
}

std::string XmpPacket::fromInfo(const InfoFields& info) {
    return locked([&] {
        Exiv2::XmpData data;
        setLangAlt(data, "Xmp.dc.title", info.title);
        setLangAlt(data, "Xmp.dc.description", info.subject);
        if (!info.author.empty()) {
            // The creator is an ordered array in XMP. The author text goes in as one entry, even
            // when it lists several names.
            Exiv2::XmpArrayValue creators(Exiv2::xmpSeq);
            creators.read(info.author);
            data.add(Exiv2::XmpKey("Xmp.dc.creator"), &creators);
        }
        setText(data, "Xmp.dc.format", "application/pdf");
        setText(data, "Xmp.pdf.Keywords", info.keywords);
        setText(data, "Xmp.pdf.Producer", info.producer);
        setText(data, "Xmp.xmp.CreatorTool", info.creator);
        setText(data, "Xmp.xmp.CreateDate", xmpDate(info.creationDate));
        setText(data, "Xmp.xmp.ModifyDate", xmpDate(info.modDate));
        return encode(data);
    });
}

std::string XmpPacket::property(std::string_view packet, std::string_view ns, std::string_view name) {
    return locked([&] {
        // Decoding comes before the prefix look-up because the parser registers the namespaces it
        // meets in the packet; the other way round, a namespace known just from this packet would
        // seem absent.
        Exiv2::XmpData data = decode(packet);
        const std::string prefix = prefixFor(ns, {});
        if (prefix.empty())
            return std::string();
        auto it = data.findKey(Exiv2::XmpKey("Xmp." + prefix + "." + std::string(localName(name))));
        // Item 0 is taken, so an array property yields its first entry.
        return it == data.end() ? std::string() : it->toString(0);
    });
}

std::string XmpPacket::withProperty(std::string_view packet, std::string_view ns, std::string_view prefix,
                                    std::string_view name, std::string_view value) {
    return locked([&] {
        Exiv2::XmpData data = decode(packet);
        const std::string known = prefixFor(ns, prefix);
        if (known.empty())
            throw Error(kErrorGeneral, "XMP namespace cannot be registered");
        // Assigning through the key replaces an existing value or adds the property; the rest of
        // the decoded packet is encoded again with it.
        data["Xmp." + known + "." + std::string(localName(name))] = std::string(value);
        return encode(data);
    });
}

// Copies the year, then adds two digits at a time with the separator that belongs before them,
// then the zone. "D:20230423175904+08'00'" has 14 digits and becomes "2023-04-23T17:59:04+08:00";
// "D:2021" becomes "2021".
std::string XmpPacket::xmpDate(std::string_view pdfDate) {
    std::string_view d = pdfDate;
    if (startsWith(d, "D:"))
        d.remove_prefix(2);
    std::size_t digits = 0;
    while (digits < d.size() && digits < 14 && std::isdigit(static_cast<unsigned char>(d[digits])))
        ++digits;
    // Without four digits there is no year, and an odd count means a field was cut in half:
    // "D:202304231" has nine digits and gives "".
    if (digits < 4 || digits % 2 != 0)
        return {};
    // Indexed by field: month and day take "-", the hour "T", minutes and seconds ":". Entry 0
    // stands for the year, which is copied without one.
    static constexpr const char* separators[] = {"", "-", "-", "T", ":", ":"};
    std::string out(d.substr(0, 4));
    for (std::size_t at = 4, part = 1; at < digits; at += 2, ++part)
        out.append(separators[part]).append(d.substr(at, 2));
    if (digits <= 8)
        return out; // no time, so no zone either
    if (digits == 10)
        out += ":00"; // XMP wants minutes with an hour
    const std::string_view zone = d.substr(digits);
    if (startsWith(zone, "Z")) {
        out += 'Z';
    } else if (zone.size() >= 3 && (zone[0] == '+' || zone[0] == '-') &&
               std::isdigit(static_cast<unsigned char>(zone[1])) &&
               std::isdigit(static_cast<unsigned char>(zone[2]))) {
        // Zone minutes may be missing, so "+08" becomes "+08:00" while "+05'30'" becomes "+05:30".
        // The closing apostrophe is not required. A tail that is neither Z nor a signed two-digit
        // hour is dropped and the time stays without a zone.
        std::string minutes = "00";
        if (zone.size() >= 6 && zone[3] == '\'' && std::isdigit(static_cast<unsigned char>(zone[4])) &&
            std::isdigit(static_cast<unsigned char>(zone[5])))
            minutes = std::string(zone.substr(4, 2));
        out.append(zone.substr(0, 3)).append(":").append(minutes);
    }
    return out;
}

} // namespace pdflib::detail
