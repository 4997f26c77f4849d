/*
 * Probes the storage by opening each marker stream in turn, the second when the first is absent;
 * either one makes the constructor throw.
 */
#include "engine/ole/OldVersion.h"

#include "engine/ole/OLEStream.h"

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
        throw OldVersionException(new StringErrorDetail(u"Old version of PowerPoint"));
}

OldVersion::~OldVersion() = default;
