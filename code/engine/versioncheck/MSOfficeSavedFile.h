// Refuses a compound file that Office did not save itself: one whose document summary properties
// carry no application version (PIDDSI_VERSION missing or 0).
#pragma once

#include "engine/errors/Exception.h"

class OLEStorage;

TRM_DECLARE_EXCEPTION(
    MSOfficeSavedFileException, Exception,
    u"The file was not created in Microsoft Office directly (it was created in a 3rd party application).");

class MSOfficeSavedFile {
public:
    // Throws MSOfficeSavedFileException (detail "not yet supported"); an unreadable property set
    // counts as no version.
    explicit MSOfficeSavedFile(OLEStorage& source);
    virtual ~MSOfficeSavedFile() = default;
};
