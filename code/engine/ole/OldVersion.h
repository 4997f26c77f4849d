// Refuses PowerPoint files older than PowerPoint 97 (a root stream "PP40" or "Header").
#pragma once

#include "engine/errors/Exception.h"

class OLEStorage;

TRM_DECLARE_EXCEPTION(OldVersionException, Exception, u"Old version of PowerPoint");

class OldVersion {
public:
    // Throws OldVersionException with the detail "Old version of PowerPoint".
    explicit OldVersion(OLEStorage& storage);
    virtual ~OldVersion();
};
