// Refuses a package saved by an Office newer than the ones this engine knows: the major
// AppVersion of docProps/app.xml is 17 or more.
#pragma once

#include <string>

#include "engine/errors/Exception.h"

TRM_DECLARE_EXCEPTION(NewVersionException, Exception, u"File created by new version of Office");

class NewVersion {
public:
    // Throws NewVersionException (detail "not yet supported"); zip and XML failures pass.
    explicit NewVersion(const std::u16string& packagePath);
    virtual ~NewVersion() = default;

    static constexpr int kOpenXMLThreshold = 17;
};
