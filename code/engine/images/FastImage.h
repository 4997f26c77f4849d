// The engine's decoded picture: one bitmap (or palette and indices) with its transparency, colour
// profile, picture tag and the metadata that must survive re-encoding. Built from a PNG, JPEG, TIFF
// or BMP stream; cropped, resampled and palette-reduced; written as PNG or JPEG.
//
// A JPEG's pixels are decoded at their first use, and crops before that only move the window that
// will be decoded. When that first use is a resample of a colour JPEG to at most half the size in
// both directions, libjpeg decodes at the largest of 1/2, 1/4 and 1/8 that leaves exactly the new
// size or at least one and a half times it, and area averaging does the rest (with the geometry of
// the full picture).
//
// Failures are thrown as a fixed wide text (std::u16string) such as u"PNG read error"; stream
// failures pass as the stream's IOException; CMYKJpegNotSupportedException and
// FatalImageException as themselves. Decoding refuses pictures of more than kMaxPixels pixels
// before allocating anything for them. Arguments of crop and resample are checked by the caller
// (RasterImage). One thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/images/IJPEGCompressData.h"
#include "engine/images/ImageTagData.h"
#include "engine/images/JPEGSegment.h"
#include "platform/imaging/Image.h"

class InputStream;
class JPEGMetadata;

class FastImage : public IJPEGCompressData {
public:
    // Source formats of the constructor.
    static constexpr int kSourcePNG = 1;
    static constexpr int kSourceJPEG = 2;
    static constexpr int kSourceTIFF = 3;
    static constexpr int kSourceBMP = 4;
    static constexpr int kSourceBMPWithAlpha = 5;
    // Output formats of save.
    static constexpr int kSavePNG = 1;
    static constexpr int kSaveJPEG = 2;
    // Colour types (numbered as PNG's, plus 8 for CMYK).
    static constexpr int kGrey = 0;
    static constexpr int kRGB = 2;
    static constexpr int kPalette = 3;
    static constexpr int kGreyAlpha = 4; // held as grey, grey, grey, alpha
    static constexpr int kRGBA = 6;
    static constexpr int kCMYK = 8;

    // Largest picture any decoder accepts (width x height).
    static constexpr std::int64_t kMaxPixels = std::int64_t(1) << 27;

    // Decodes the whole stream in the given source format; another format value gives an empty
    // picture.
    FastImage(InputStream& stream, int sourceFormat, bool keepMetadata);
    ~FastImage() override;
    FastImage(const FastImage&) = delete;
    FastImage& operator=(const FastImage&) = delete;

    void crop(int x, int y, int width, int height);
    void resample(int width, int height);
    // Reduces colour types 2 and 6 to a palette; false (picture unchanged) for anything else or
    // when the quantiser fails.
    bool quantizeToPalette();
    bool hasTransparency() const;
    // Bytes of the raw picture as a PNG would hold it.
    std::uint32_t getDataSize() const;
    ImageTagData& getMetadata() { return tag_; }
    const ImageTagData& getMetadata() const { return tag_; }
    // format 1 PNG, 2 JPEG; any other value writes nothing.
    void save(trmaengine::OutputStream& stream, int format);

    void expandPalette();
    void colourKeyToAlpha();

    // The factor that makes the super-sampling resize produce exactly newSize from oldSize.
    // Throws FatalImageException when none is found.
    static double computeScaleFactor(int newSize, int oldSize);

    // A copy that shares the bitmap with this picture (see pixels_).
    std::unique_ptr<FastImage> clone() const;

    // Decodes the pixels of a JPEG left for their first use (the getters below give none before).
    void decodeDeferredPixels();

    void setJPEGQualityLevel(int level) { qualityLevel_ = level; }
    int getBitDepth() const { return bitDepth_; }
    int getPaletteEntryCount() const { return static_cast<int>(palette_.size() / 4); }
    // Entries of 4 bytes: red, green, blue, alpha.
    const std::uint8_t* getPalette() const { return palette_.empty() ? nullptr : palette_.data(); }
    bool paletteHasAlpha() const { return paletteHasAlpha_; }
    // Palette pictures: one index byte per pixel, rows of `width` bytes.
    const std::uint8_t* getIndices() const { return indices_.empty() ? nullptr : indices_.data(); }
    bool hasColourKey() const { return hasColourKey_; }
    // red, green, blue, grey
    const std::uint8_t* getColourKey() const { return colourKey_; }
    const JPEGSegmentList& getKeptSegments() const { return keptSegments_; }
    const JPEGSegmentList& getExtraSegments() const { return extraSegments_; }

    // IJPEGCompressData
    const std::uint8_t* getPixels() const override { return pixels_ ? pixels_->data() : nullptr; }
    std::int32_t getWidth() const override { return width_; }
    std::int32_t getHeight() const override { return height_; }
    std::int32_t getColourType() const override { return colourType_; }
    std::int32_t getJPEGQualityLevel() const override { return qualityLevel_; }
    std::int32_t getQualityFactor() const override { return qualityFactor_; }
    const std::uint8_t* getColourProfile() const override;
    std::int32_t getColourProfileLength() const override;
    std::int32_t getStride() const override { return stride_; }
    std::vector<std::vector<std::uint32_t>> getQuantisationTables() const override { return {}; }
    bool getKeepMetadata() const override { return keepMetadata_; }
    std::int32_t getSubsampling() const override { return subsampling_; }
    bool getOptimiseCoding() const override { return optimiseCoding_; }
    bool getLinearScale() const override { return linearScale_; }
    trmaengine::OutputStream* getOutputStream() const override { return output_; }

private:
    FastImage() = default;

    void decodePNG(InputStream& stream);
    void decodeJPEG(InputStream& stream);
    void decodeTIFF(InputStream& stream);
    void decodeBMP(InputStream& stream, bool alphaWanted);
    // A JPEG whose pixels are not decoded yet: its bytes, its size, and the part of it this
    // picture is.
    struct DeferredJPEG {
        std::shared_ptr<const std::string> bytes;
        int width = 0;
        int height = 0;
        imaging::Rect window;
    };
    imaging::Image decodeDeferredJPEG(int scale) const;
    // Resamples a deferred JPEG, decoded at a reduced scale where the new size allows; false when
    // it does not (nothing done).
    bool resampleDeferredJPEG(int width, int height, double xFactor, double yFactor);
    void savePNG(trmaengine::OutputStream& stream);
    void saveJPEG(trmaengine::OutputStream& stream);
    // Allocates the pixel buffer for a colour type ("Out of memory" on failure).
    static imaging::Image allocatePixels(int colourType, int width, int height);
    void takePixels(imaging::Image pixels);
    // Drops an alpha channel that is 255 everywhere (types 6 and 4).
    void dropOpaqueAlpha();

    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t bitDepth_ = 0;
    std::int32_t stride_ = 0;
    std::int32_t colourType_ = 0;
    std::int32_t qualityLevel_ = 8;
    bool keepMetadata_ = false;
    std::vector<std::uint8_t> palette_;
    std::vector<std::uint8_t> indices_;
    bool paletteHasAlpha_ = false;
    // Shared with clones: a buffer is filled while decoding and never changed after, since every
    // change (crop, resample, palette, alpha) writes a new one. A clone about to be resampled
    // thus costs no copy of the bitmap.
    std::shared_ptr<const imaging::Image> pixels_;
    bool hasColourKey_ = false;
    std::uint8_t colourKey_[4] = {0, 0, 0, 0};
    std::shared_ptr<const std::vector<std::uint8_t>> profile_;
    ImageTagData tag_;
    std::int32_t qualityFactor_ = 0;
    std::int32_t subsampling_ = 0;
    bool optimiseCoding_ = true;
    bool linearScale_ = false;
    trmaengine::OutputStream* output_ = nullptr;
    JPEGSegmentList keptSegments_;
    JPEGSegmentList extraSegments_;
    std::shared_ptr<JPEGMetadata> metadata_;
    std::optional<DeferredJPEG> deferred_;

    friend struct FastImagePNG;
};

// Channels in memory for a colour type: 1 for 0, 3 for 2, 4 for 4, 6 and 8; 0 otherwise.
int memoryChannels(int colourType);
