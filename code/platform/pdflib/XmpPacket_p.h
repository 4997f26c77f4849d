// Inside the layer: XMP packets through Exiv2's XMP parser. Every packet the layer hands out or
// stores is serialised by the parser with CR LF line ends. Exiv2's XMP toolkit keeps process-wide
// state (its namespace registry), so every use here holds one lock.
#pragma once

#include <string>
#include <string_view>

namespace pdflib::detail {

// The document Info entries that have an XMP counterpart, as UTF-8 (empty when absent).
struct InfoFields {
    std::string title, author, subject, keywords, creator, producer, creationDate, modDate;
};

class XmpPacket {
public:
    // Each throws Error (kErrorDamaged) when the packet cannot be parsed.
    static std::string normalised(std::string_view packet);
    static std::string fromInfo(const InfoFields& info);
    // The property's text ("" when absent); name may carry a prefix, the namespace decides.
    static std::string property(std::string_view packet, std::string_view ns, std::string_view name);
    static std::string withProperty(std::string_view packet, std::string_view ns, std::string_view prefix,
                                    std::string_view name, std::string_view value);

    // An Info date ("D:YYYYMMDDHHmmSSOHH'mm'", any tail may be missing) as an XMP date; empty
    // when it is not a date.
    static std::string xmpDate(std::string_view pdfDate);
};

} // namespace pdflib::detail
