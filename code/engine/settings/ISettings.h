// The settings of one file format as an optimiser sees them. The workflow implements it with one
// adapter per format over the chosen profile; every query is a pure getter that never fails.
#pragma once

class ISettings {
public:
    virtual ~ISettings() = default;

    // Cut pictures down to the part that a placement shows.
    virtual bool deleteCroppedAreas() const = 0;
    // Pictures may be re-sampled to the target resolution.
    virtual bool allowResizing() const = 0;
    // Target resolution of pictures in a document.
    virtual int documentDotsPerInch() const = 0;
    // Replace embedded objects by their pictures.
    virtual bool flattenEmbeddedObjects() const = 0;
    // Pictures may be re-encoded as JPEG.
    virtual bool allowJPEGConversion() const = 0;
    // JPEG pictures with fewer pixels than this are left alone.
    virtual int minimumPixelCount() const = 0;
    // The quality level set for JPEG files in the same profile.
    virtual int jpegFileQualityLevel() const = 0;
    // JPEG quality level of this format, 1 to 9.
    virtual int jpegQualityLevel() const = 0;
    // A picture whose lossless encoding takes less than this fraction of its raw pixel data stays
    // lossless instead of becoming JPEG.
    virtual double losslessRatioThreshold() const = 0;
    // Always false.
    virtual bool reservedFlag() const = 0;
    // Keep a JPEG file's metadata.
    virtual bool keepMetadata() const = 0;
    virtual int screenHeight() const = 0;
    virtual int screenWidth() const = 0;
    // Also optimise pictures of slide layouts and masters.
    virtual bool optimizeImagesOnSlideMasters() const = 0;
    // Pictures may be reduced to a palette.
    virtual bool allowQuantization() const = 0;
};
