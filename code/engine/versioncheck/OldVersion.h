// Refuses files older than the 97-2003 format of their application: for PowerPoint, a root stream
// "PP40" (PowerPoint 4) or "Header" (PowerPoint 95, also the first part of a 95/97 dual-format
// file, whose PowerPoint 97 part PP97DualStorage extracts).
#pragma once

#include <string>

#include "engine/errors/Exception.h"

class OLEStorage;

// The text names the application whose old format was met ("Old version of PowerPoint", "Old
// version of Word", "Old version of Excel"); the detail repeats it. The workflow catches this
// class whatever the application.
class OldVersionException : public Exception {
public:
    explicit OldVersionException(std::u16string application = u"PowerPoint");
    std::u16string getText() const override { return u"Old version of " + application_; }

private:
    std::u16string application_;
};

class OldVersion {
public:
    // Throws OldVersionException for PowerPoint; a check that passes leaves nothing behind.
    explicit OldVersion(OLEStorage& storage);
    virtual ~OldVersion();
};
