// Reader of enhanced metafiles (EMF). EMF+ content and world transforms are noted and make the
// metafile ineligible: the reader does not follow them.
#pragma once

#include "engine/metafile/MetafileReader.h"

class EMFReader : public MetafileReader {
public:
    // Reads the whole metafile from the stream's current position. Throws as MetafileReader.
    explicit EMFReader(InputStream& stream);

    bool extractBitmap() override;
    bool usesWorldTransform() const override { return worldTransform_; }

    bool isEmfPlusDual() const { return emfPlusDual_; }

private:
    void readRecords();
    void readComment();
    void readStretchDIBits(std::int64_t recordStart);
    // The destination in device units by the record's mapping; false when it cannot be mapped.
    static bool toDevice(const MetafileBitmapRecord& record, QVIntRectangle& device);

    QVIntRectangle bounds_;
    bool emfPlusOnly_ = false;
    bool emfPlusDual_ = false;
    bool worldTransform_ = false;
};
