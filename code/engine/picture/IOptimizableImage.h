// One picture of a document as the document drivers see it: the places where the document shows
// it, the optimisation, and the result to write back.
#pragma once

#include <cstdint>

#include "engine/picture/QVRectangle.h"
#include "engine/streams/TempFile.h"

class ISettings;
namespace qvng {
class IProgress;
}

class IOptimizableImage {
public:
    // Picture kinds, as sniffed from a picture's first bytes.
    static constexpr std::int32_t kNotRecognised = 1;
    static constexpr std::int32_t kPNG = 2;
    static constexpr std::int32_t kJPEG = 3;
    static constexpr std::int32_t kTIFF = 4;
    static constexpr std::int32_t kBMP = 5;
    static constexpr std::int32_t kBMPWithAlpha = 6;
    static constexpr std::int32_t kWMF = 7;
    static constexpr std::int32_t kEMF = 8;

    // Status of the decision, written through optimize's status pointer.
    static constexpr std::int32_t kStatusDecided = 0;
    static constexpr std::int32_t kStatusAlreadyOptimized = 1;
    static constexpr std::int32_t kStatusTooFewPixels = 2;
    // Left as it is: its metadata passes what one picture may carry (MetadataBudget).
    static constexpr std::int32_t kStatusMetadataOverLimit = 3;
    // Left as it is: a JPEG stored in more scans than any encoder writes (JPEGCodec::kTooManyScans).
    static constexpr std::int32_t kStatusTooManyScans = 4;

    virtual ~IOptimizableImage() = default;

    // The placement's crop after optimisation. Throws std::out_of_range for a bad index.
    virtual QVRectangle getCrop(std::int32_t index) const = 0;
    // Whether the optimisation rewrote the placement's crop; false when the result is the whole
    // source picture. Throws std::out_of_range for a bad index.
    virtual bool isCropChanged(std::int32_t index) const = 0;
    // Returns the new placement's index.
    virtual std::int32_t addPlacement(const QVRectangle& crop, const QVRectangle& displayRectangle) = 0;
    virtual void setDotsPerInch(std::int32_t dotsPerInch) = 0;
    virtual TempFilePtr getSourceFile() const = 0;
    // False when the user cancelled. A picture that cannot be improved stays unchanged; only
    // FatalImageException (and foreign exceptions from decoding metadata) pass out. A picture left
    // for its metadata is also told to progress.
    virtual bool optimize(const ISettings& settings, qvng::IProgress& progress, std::int32_t* status) = 0;
    virtual bool isImproved() const = 0;
    virtual TempFilePtr getResultFile() const = 0;
    virtual bool isKindChanged() const = 0;
    virtual std::int32_t getResultKind() const = 0;
    virtual std::int32_t getSourceSize() const = 0;
};
