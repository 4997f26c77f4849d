/*
 * Looks for two marker streams in an open storage and refuses the file when either exists; the
 * second probe runs only if the first failed.
 */
#include "engine/versioncheck/OldVersion.h"

#include "engine/ole/OLEStream.h"

// The base is initialised first, so it reads application before the member takes the string by
// move.
OldVersionException::OldVersionException(std::u16string application)
    : Exception(new StringErrorDetail(u"Old version of " + application)),
      application_(std::move(application)) {}

OldVersion::OldVersion(OLEStorage& storage) {
    bool old;
    {
        OLEStream probe;
        old = probe.open(storage, u"PP40");
    }
    if (!old) {
        OLEStream probe;
        old = probe.open(storage, u"Header");
    }
    if (old)
        throw OldVersionException(u"PowerPoint");
}

OldVersion::~OldVersion() = default;
