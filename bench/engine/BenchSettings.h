// The settings an optimiser sees, answered from the measuring program's options as the
// workflow's adapters answer them from a profile: one form for documents, one for JPEG files.
#pragma once

#include <algorithm>

#include "BenchOptions.h"
#include "engine/settings/ISettings.h"

// Answers each question from the options, with the form deciding where a JPEG file differs from a
// document: cropping and flattening are off for it, since they concern pictures and objects inside
// a document.
class BenchSettings : public ISettings {
public:
    enum class Form { document, jpegFile };

    // Keeps a reference to the options, which must therefore outlive this object; the form is
    // reduced to one flag.
    BenchSettings(const BenchOptions& options, Form form) : o_(options), jpegFile_(form == Form::jpegFile) {}

    bool deleteCroppedAreas() const override { return !jpegFile_ && o_.deleteCroppedAreas; }
    bool allowResizing() const override { return o_.allowResizing; }
    int documentDotsPerInch() const override {
        return jpegFile_ ? std::max(o_.screenWidth, o_.screenHeight) : o_.documentDotsPerInch;
    }
    bool flattenEmbeddedObjects() const override { return !jpegFile_ && o_.flattenEmbeddedObjects; }
    // For a JPEG file the answer is true even when --no-jpeg-conversion was given; that option
    // reaches documents only.
    bool allowJPEGConversion() const override { return jpegFile_ || o_.allowJPEGConversion; }
    int minimumPixelCount() const override { return 0; }
    int jpegFileQualityLevel() const override { return o_.jpegQualityLevel; }
    int jpegQualityLevel() const override { return o_.jpegQualityLevel; }
    double losslessRatioThreshold() const override { return jpegFile_ ? 0.0 : 0.1; }
    bool reservedFlag() const override { return false; }
    // Always false for documents; for a JPEG file it is the reverse of --remove-exif.
    bool keepMetadata() const override { return jpegFile_ && !o_.removeExif; }
    int screenHeight() const override { return o_.screenHeight; }
    int screenWidth() const override { return o_.screenWidth; }
    bool optimizeImagesOnSlideMasters() const override { return true; }
    bool allowQuantization() const override { return false; }

private:
    const BenchOptions& o_;
    bool jpegFile_;
};
