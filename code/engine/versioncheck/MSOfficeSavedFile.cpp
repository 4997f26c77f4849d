/*
 * Runs the whole check in the constructor; the object itself keeps no state.
 */
#include "engine/versioncheck/MSOfficeSavedFile.h"

#include "engine/ole/OLEStorage.h"

MSOfficeSavedFile::MSOfficeSavedFile(OLEStorage& source) {
    if (!source.hasVersionProperty())
        throw MSOfficeSavedFileException(new StringErrorDetail(u"not yet supported"));
}
