// Refuses a file saved by an Office newer than the ones this engine knows. Two forms: a compound
// file whose PIDDSI_VERSION (document summary properties) is 17.0 or more, and an Open XML
// package whose docProps/app.xml has a major AppVersion of 17 or more.
#pragma once

#include <cstdint>
#include <string>

#include "engine/errors/Exception.h"

class OLEStorage;

TRM_DECLARE_EXCEPTION(NewVersionException, Exception, u"File created by new version of Office");

class NewVersion {
public:
    static constexpr std::int32_t kCompoundFileThreshold = 0x110000; // major version in the high 16 bits
    static constexpr std::int32_t kOpenXMLThreshold = 17;

    // Throws NewVersionException (detail "not yet supported"). A file without the property set
    // or the property passes; a negative value (top bit set) passes.
    explicit NewVersion(OLEStorage& source);
    // Throws NewVersionException (detail "not yet supported"); zip and XML failures pass. A
    // package without docProps/app.xml passes. The package is only read.
    explicit NewVersion(const std::u16string& packagePath);
    virtual ~NewVersion() = default;
};
