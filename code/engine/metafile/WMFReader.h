// Reader of Windows metafiles (WMF), with or without the placeable header. The reader gives up
// (no bitmap can be extracted) as soon as it meets a record whose effect it does not follow.
#pragma once

#include "engine/metafile/MetafileReader.h"

class WMFReader : public MetafileReader {
public:
    // Reads the whole metafile from the stream's current position. Throws as MetafileReader.
    explicit WMFReader(InputStream& stream);

    bool extractBitmap() override;

    bool hasPlaceableHeader() const { return placeable_; }

private:
    void readRecords();
    void readBitmapRecord(bool withColourUsage, std::int64_t recordEnd);

    bool placeable_ = false;
};
