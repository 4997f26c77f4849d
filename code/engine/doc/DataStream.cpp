/*
 * Opens the stream named "Data" in the storage it is given.
 */
#include "engine/doc/DataStream.h"

#include "engine/ole/OLEStream.h"

DataStream::DataStream(OLEStorage& source) : WordStream(u"Data") { oleStream().open(source, name()); }
