/*
 * Scales decoded samples to a new size while they arrive, so the source picture is never held
 * whole here. resizeSamples() builds a PDFFastImage, feeds it the source's pieces and collects the
 * result. write() cuts pieces of arbitrary length into full rows, takeRows() expands palette
 * indices and pushes the rows to the re-sampler, and rows() copies the pixels out once the last
 * row is in. The class fails by throwing a string, which resizeSamples() turns into false.
 */
#include "qvpdf/pixels/PDFFastImage.h"

#include <algorithm>
#include <cstring>

#include "engine/images/FastImage.h"
#include "platform/imaging/BandResizer.h"

namespace {

// Rows of palette indices are expanded this many at a time.
constexpr int kBandRows = 16;

// An unknown type of -1 also gives 1 channel, so the constructor tests for a negative type before
// it compares channels.
int channelsOf(int pixelType) {
    return pixelType == PDFFastImage::kCMYK ? 4 : pixelType == PDFFastImage::kRGB ? 3 : 1;
}

// A buffer of rows as imaging::Image allocates them: each padded to a multiple of 64 bytes.
std::uint64_t pixelBytes(int pixelType, int width, int height) {
    const std::uint64_t row = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(channelsOf(pixelType));
    return (row + 63) / 64 * 64 * static_cast<std::uint64_t>(height);
}

imaging::Image allocatePixels(int pixelType, int width, int height) {
    imaging::Image image = imaging::Image::allocate(width, height, channelsOf(pixelType));
    if (image.empty())
        throw std::u16string(u"Out of memory");
    return image;
}

} // namespace

int pixelTypeForName(const std::string& colorSpaceName) {
    if (colorSpaceName == "DeviceGray")
        return PDFFastImage::kGray;
    if (colorSpaceName == "DeviceRGB")
        return PDFFastImage::kRGB;
    if (colorSpaceName == "DeviceCMYK")
        return PDFFastImage::kCMYK;
    return -1;
}

PDFFastImage::PDFFastImage(int width, int height, int newWidth, int newHeight, const std::string& colorSpaceName,
                           int bytesPerPixel, const std::uint8_t* palette, int paletteEntries, std::uint64_t budget)
    : width_(width), height_(height), bytesPerPixel_(bytesPerPixel) {
    if (width <= 0 || height <= 0 || newWidth <= 0 || newHeight <= 0 || bytesPerPixel <= 0)
        throw std::u16string(u"Bad size");
    if (palette) {
        if (bytesPerPixel != 1 || paletteEntries <= 0)
            throw std::u16string(u"Unsupported colour space");
        // With a palette the samples are one index byte per pixel, and the name describes the
        // palette's colours; a name other than DeviceCMYK is taken as RGB.
        pixelType_ = colorSpaceName == "DeviceCMYK" ? kCMYK : kRGB;
    } else {
        pixelType_ = pixelTypeForName(colorSpaceName);
        // The sample layout has to match the name: DeviceRGB with 4 bytes per pixel is refused.
        if (pixelType_ < 0 || channelsOf(pixelType_) != bytesPerPixel)
            throw std::u16string(u"Unsupported colour space");
    }
    // The pixels, a copy of them handed back, a band of expanded palette rows and a row cut
    // between pieces; the re-sampler gets what is left.
    const std::uint64_t own = pixelBytes(pixelType_, newWidth, newHeight) * 2 +
                              (palette ? pixelBytes(pixelType_, width, kBandRows) : 0) +
                              static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bytesPerPixel);
    // This also keeps the unsigned budget - own below from wrapping round.
    if (own > budget)
        throw std::u16string(u"Picture too large");
    if (palette) {
        entryBytes_ = channelsOf(pixelType_);
        entries_ = paletteEntries;
        // Copied, so the caller's table need not outlive the constructor. It has to hold entries
        // times channels bytes, which resizeSamples() checks beforehand.
        palette_.assign(reinterpret_cast<const char*>(palette), static_cast<std::size_t>(entries_) * entryBytes_);
        band_ = allocatePixels(pixelType_, width, kBandRows);
    }
    // Allocated before the re-sampler, which is given a view of these pixels; they must stay in
    // place as long as it is used.
    pixels_ = allocatePixels(pixelType_, newWidth, newHeight);
    resizer_ = std::make_unique<imaging::BandResizer>(width, height, pixels_.view(),
                                                      FastImage::computeScaleFactor(newWidth, width),
                                                      FastImage::computeScaleFactor(newHeight, height), budget - own);
    if (resizer_->status() == imaging::Status::outOfMemory)
        throw std::u16string(u"Out of memory");
    if (resizer_->status() != imaging::Status::ok)
        throw std::u16string(u"Resize failed");
}

// Defined in this file because unique_ptr needs the complete BandResizer type to delete it.
PDFFastImage::~PDFFastImage() = default;

void PDFFastImage::write(std::string_view samples) {
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * static_cast<std::size_t>(bytesPerPixel_);
    // Completes the row left open by the last piece. With rows of 6 bytes and 4 held, a piece of
    // 10 gives 2 to that row, then one whole row, and leaves 2 to hold.
    if (!partial_.empty()) {
        const std::size_t n = std::min(rowBytes - partial_.size(), samples.size());
        partial_.append(samples.substr(0, n));
        samples.remove_prefix(n);
        if (partial_.size() < rowBytes)
            return;
        takeRows(reinterpret_cast<const std::uint8_t*>(partial_.data()), 1);
        partial_.clear();
    }
    const std::size_t whole = samples.size() / rowBytes;
    // The cap keeps the cast to int from wrapping into a small or negative count that would slip
    // past the check in takeRows().
    if (whole > 0)
        takeRows(reinterpret_cast<const std::uint8_t*>(samples.data()), static_cast<int>(std::min<std::size_t>(whole, INT32_MAX)));
    partial_.assign(samples.substr(whole * rowBytes));
    // All rows are in, so bytes left over belong to no row.
    if (!partial_.empty() && rowsIn_ == height_)
        throw std::u16string(u"Samples too long");
}

void PDFFastImage::takeRows(const std::uint8_t* rows, int count) {
    // rowsIn_ never exceeds height_, so the difference cannot go negative; adding count to rowsIn_
    // instead could overflow.
    if (count > height_ - rowsIn_)
        throw std::u16string(u"Samples too long");
    const int rowBytes = width_ * bytesPerPixel_;
    // Rows without a palette are pushed from where they lie, with no copy in between.
    if (palette_.empty()) {
        const imaging::ConstView view{rows, rowBytes, width_, count, bytesPerPixel_};
        if (resizer_->push(view) != imaging::Status::ok)
            throw std::u16string(u"Resize failed");
        rowsIn_ += count;
        return;
    }
    const auto* table = reinterpret_cast<const std::uint8_t*>(palette_.data());
    for (int done = 0; done < count;) {
        const int n = std::min(kBandRows, count - done);
        for (int y = 0; y < n; ++y) {
            const std::uint8_t* in = rows + static_cast<std::size_t>(done + y) * static_cast<std::size_t>(rowBytes);
            std::uint8_t* out = band_.row(y);
            // An index past the palette takes the last entry, which keeps the read inside the
            // table: with 4 entries, index 9 gives entry 3.
            for (int x = 0; x < width_; ++x, out += entryBytes_)
                std::memcpy(out, table + std::min<int>(in[x], entries_ - 1) * entryBytes_, static_cast<std::size_t>(entryBytes_));
        }
        // Only the n filled rows are pushed, as the last band can be short: 40 rows go as 16, 16
        // and 8.
        if (resizer_->push(band_.constView().sub({0, 0, width_, n})) != imaging::Status::ok)
            throw std::u16string(u"Resize failed");
        done += n;
        rowsIn_ += n;
    }
}

std::string PDFFastImage::rows() const {
    // A missing row or a row begun but not finished means the pixels are incomplete.
    if (rowsIn_ < height_ || !partial_.empty())
        throw std::u16string(u"Samples too short");
    const std::size_t rowBytes = static_cast<std::size_t>(pixels_.width()) * pixels_.channels();
    std::string out;
    out.reserve(rowBytes * static_cast<std::size_t>(pixels_.height()));
    // Copies row by row to leave out the padding: 100 RGB pixels are 300 bytes in a padded row of
    // 320.
    for (int y = 0; y < pixels_.height(); ++y)
        out.append(reinterpret_cast<const char*>(pixels_.row(y)), rowBytes);
    return out;
}

// Returns true only with output filled; it is empty after false and also when the source's own
// error passes through. baseComponents and paletteEntries matter only with a palette.
bool resizeSamples(const SampleSource& samples, int width, int height, int newWidth, int newHeight,
                   const std::string& colorSpaceName, int components, const std::string& palette,
                   int paletteEntries, int baseComponents, std::uint64_t budget, std::string& output) {
    output.clear();
    const bool hasPalette = !palette.empty();
    if (width <= 0 || height <= 0 || newWidth <= 0 || newHeight <= 0 || components <= 0)
        return false;
    const int entryBytes = colorSpaceName == "DeviceCMYK" ? 4 : 3;
    // The palette may be longer than needed but not shorter: 256 CMYK entries take 1024 bytes.
    if (hasPalette && (baseComponents != entryBytes || paletteEntries <= 0 ||
                       palette.size() < static_cast<std::size_t>(paletteEntries) * entryBytes))
        return false;
    std::unique_ptr<PDFFastImage> image;
    bool failed = false;
    try {
        const auto* table = hasPalette ? reinterpret_cast<const std::uint8_t*>(palette.data()) : nullptr;
        image = std::make_unique<PDFFastImage>(width, height, newWidth, newHeight, colorSpaceName, components,
                                               table, paletteEntries, budget);
    } catch (...) {
        return false; // every failure of the pixel work leaves the image as it was
    }
    // The pixel work's failures end it quietly; the source's own errors pass on.
    samples([&](std::string_view piece) {
        // The callback has no way to stop the source, so later pieces are dropped.
        if (failed)
            return;
        // Caught inside the callback, so a pixel failure does not travel through the source and
        // get mixed with its errors.
        try {
            image->write(piece);
        } catch (...) {
            failed = true;
        }
    });
    if (failed)
        return false;
    try {
        output = image->rows();
    } catch (...) {
        output.clear();
        return false;
    }
    const std::size_t inputSize =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(components);
    // Without a palette, a result larger than the input is dropped: 10 x 10 RGB pixels are 300
    // bytes, 11 x 10 would be 330. With one, each index byte grows to 3 or 4 colour bytes, so the
    // sizes are not compared.
    if (!hasPalette && output.size() > inputSize)
        output.clear();
    return !output.empty();
}
