/*
 * Binds the output stream to the OLEStream inside a Stream, which must outlive it.
 */
#include "engine/ole/OLEStreamOutputStream.h"

#include "engine/ole/Stream.h"

OLEStreamOutputStream::OLEStreamOutputStream(Stream& stream) : stream_(stream.oleStream()) {}
