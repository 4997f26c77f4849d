// "Data": inline picture records and other data the character and paragraph properties point at.
#pragma once

#include "engine/doc/WordStream.h"

class OLEStorage;

class DataStream : public WordStream {
public:
    // A document without "Data" leaves the object not open.
    explicit DataStream(OLEStorage& source);
};
