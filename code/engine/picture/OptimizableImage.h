// Decides for one picture of a document whether a smaller picture can replace it, and makes that
// picture: cuts away what no placement shows, resamples to the largest size at which a placement
// is shown, re-encodes as JPEG or PNG (also trying a palette PNG), and keeps the smallest
// candidate when it is smaller than the source.
//
// Owns its three candidate files; the source file belongs to the caller (shared). One thread.
#pragma once

#include <utility>
#include <vector>

#include "engine/picture/IOptimizableImage.h"

class RasterImage;
class RasterImageWrapper;

class OptimizableImage : public IOptimizableImage {
public:
    // Creates the three candidate files (TempFileCreationException passes out) and reads the
    // source size.
    OptimizableImage(std::int32_t kind, TempFilePtr sourceFile, bool keepAspectRatio, bool losslessOnly);

    QVRectangle getCrop(std::int32_t index) const override;
    bool isCropChanged(std::int32_t index) const override;
    std::int32_t addPlacement(const QVRectangle& crop, const QVRectangle& displayRectangle) override;
    void setDotsPerInch(std::int32_t dotsPerInch) override { dotsPerInch_ = dotsPerInch; }
    TempFilePtr getSourceFile() const override { return sourceFile_; }
    bool optimize(const ISettings& settings, qvng::IProgress& progress, std::int32_t* status) override;
    bool isImproved() const override { return improved_; }
    TempFilePtr getResultFile() const override;
    bool isKindChanged() const override { return resultKind_ != sourceKind_; }
    std::int32_t getResultKind() const override { return resultKind_; }
    std::int32_t getSourceSize() const override { return sourceSize_; }

    using Crops = std::vector<std::pair<QVRectangle, bool>>;
    // Cuts the picture behind the wrapper to what the placements show (when the settings delete
    // cropped areas; rewrites the crops) and resamples it to the largest size shown (unless
    // transparent, resizing is off or the picture's tag forbids it).
    static void cropAndResample(RasterImageWrapper& wrapper, const ISettings& settings, bool transparent, Crops& crops,
                                const std::vector<QVRectangle>& displayRectangles, std::int32_t dotsPerInch,
                                bool keepAspectRatio);

private:
    void decide(RasterImage& picture, const ISettings& settings, std::int32_t* status);
    // For a JPEG written by the optimiser before: whether the current settings ask for more.
    bool needsReprocessing(RasterImage& picture, const ISettings& settings) const;

    std::int32_t dotsPerInch_ = 0;
    bool keepAspectRatio_;
    bool losslessOnly_;
    TempFilePtr losslessFile_;
    bool improved_ = false;
    std::int32_t resultKind_;
    std::int32_t resultSize_ = 0;
    std::int32_t sourceKind_;
    std::int32_t sourceSize_ = 0;
    TempFilePtr sourceFile_;
    TempFilePtr resampledFile_;
    bool useLosslessFile_ = false;
    Crops crops_;
    std::vector<QVRectangle> displayRectangles_;
    TempFilePtr paletteFile_;
    bool usePaletteFile_ = false;
};
