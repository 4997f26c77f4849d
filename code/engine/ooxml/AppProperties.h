// The application properties part "docProps/app.xml" of a package, read from its own zip on the
// package path (never committed). Used by the new-version check only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/ooxml/XMLPart.h"

class ChilkatZip;

namespace detail {
// Built before the XMLPart base so that the part can refer to it; destroyed after it.
struct OwnedZip {
    explicit OwnedZip(const std::u16string& packagePath);
    ~OwnedZip();
    std::unique_ptr<ChilkatZip> ownedZip;
};
} // namespace detail

class AppProperties : private detail::OwnedZip, public XMLPart {
public:
    explicit AppProperties(const std::u16string& packagePath);
    ~AppProperties() override;

    // Opens the package (zip failures pass) and tells whether it holds docProps/app.xml.
    bool hasAppPart();
    // The major AppVersion is at least the threshold. A missing, repeated, empty or non-numeric
    // AppVersion, and one outside the int32 range, count as 0.
    bool isAppVersionAtLeast(std::int32_t threshold);
};

// The AppVersion text as a version number: the whole text must be a decimal number (sign, digits,
// fraction, exponent; no blanks); truncated toward zero. 0 when it is not such a number.
std::int32_t appVersionMajor(const std::u16string& text);
