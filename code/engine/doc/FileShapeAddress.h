// The shape anchors of the text (PlcSpaMom, PlcSpaHdr): one FSPA per floating shape, giving its
// place on the page in twips by shape id.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/metafile/QVIntRectangle.h"
#include "engine/officedrawing/DrawingShapes.h"

class WordStream;

class FileShapeAddress {
public:
    void readPlc(WordStream& table, std::uint32_t fc, std::uint32_t lcb);
    // The anchor of the first entry with that shape id; four zeros without one.
    QVIntRectangle find(std::int32_t spid) const;
    bool hasEntry(std::int32_t spid) const { return firstBySpid_.count(spid) != 0; }
    // Gives the first default-sized (one inch) shape of each picture that has an anchor entry
    // the entry's size.
    void fixStoreShapeSizes(const StoreEntryList& entries) const;

private:
    struct Entry {
        std::int32_t spid;
        QVIntRectangle anchor;
    };
    const Entry* findEntry(std::int32_t spid) const;

    std::vector<Entry> entries_;
    std::unordered_map<std::int32_t, std::size_t> firstBySpid_;
    bool present_ = false;
};
