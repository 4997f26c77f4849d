#include "qvpdf/pixels/PDFFastImage.h"

#include <algorithm>
#include <cstring>

#include "engine/images/FastImage.h"
#include "platform/imaging/Primitives.h"

namespace {

int channelsOf(int pixelType) {
    return pixelType == PDFFastImage::kCMYK ? 4 : pixelType == PDFFastImage::kRGB ? 3 : 1;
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

PDFFastImage::PDFFastImage(std::string_view samples, int width, int height, const std::string& colorSpaceName,
                           int bytesPerPixel, const std::uint8_t* palette, int paletteEntries) {
    if (width <= 0 || height <= 0 || bytesPerPixel <= 0 ||
        samples.size() / static_cast<std::size_t>(height) / static_cast<std::size_t>(width) <
            static_cast<std::size_t>(bytesPerPixel))
        throw std::u16string(u"Samples too short");
    if (palette) {
        if (bytesPerPixel != 1 || paletteEntries <= 0)
            throw std::u16string(u"Unsupported colour space");
        pixelType_ = colorSpaceName == "DeviceCMYK" ? kCMYK : kRGB;
        pixels_ = allocatePixels(pixelType_, width, height);
        expandPalette(samples, palette, paletteEntries, pixelType_ == kCMYK ? 4 : 3);
        return;
    }
    pixelType_ = pixelTypeForName(colorSpaceName);
    if (pixelType_ < 0 || channelsOf(pixelType_) != bytesPerPixel)
        throw std::u16string(u"Unsupported colour space");
    pixels_ = allocatePixels(pixelType_, width, height);
    copyRows(samples, bytesPerPixel);
}

void PDFFastImage::expandPalette(std::string_view indices, const std::uint8_t* palette, int entries, int entryBytes) {
    const int w = pixels_.width();
    for (int y = 0; y < pixels_.height(); ++y) {
        const auto* in = reinterpret_cast<const std::uint8_t*>(indices.data()) + static_cast<std::size_t>(y) * w;
        std::uint8_t* out = pixels_.data() + static_cast<std::size_t>(y) * pixels_.stride();
        for (int x = 0; x < w; ++x, out += entryBytes)
            std::memcpy(out, palette + std::min<int>(in[x], entries - 1) * entryBytes, entryBytes);
    }
}

void PDFFastImage::copyRows(std::string_view samples, int bytesPerPixel) {
    const std::size_t rowBytes = static_cast<std::size_t>(pixels_.width()) * bytesPerPixel;
    for (int y = 0; y < pixels_.height(); ++y)
        std::memcpy(pixels_.data() + static_cast<std::size_t>(y) * pixels_.stride(), samples.data() + y * rowBytes,
                    rowBytes);
}

void PDFFastImage::resize(int newWidth, int newHeight) {
    const double xFactor = FastImage::computeScaleFactor(newWidth, pixels_.width());
    const double yFactor = FastImage::computeScaleFactor(newHeight, pixels_.height());
    imaging::Image resized = allocatePixels(pixelType_, newWidth, newHeight);
    const imaging::ConstView source{pixels_.data(), pixels_.stride(), pixels_.width(), pixels_.height(),
                                    pixels_.channels()};
    const imaging::View target{resized.data(), resized.stride(), newWidth, newHeight, resized.channels()};
    const imaging::Status status = imaging::resizeSuper(source, target, xFactor, yFactor);
    if (status == imaging::Status::outOfMemory)
        throw std::u16string(u"Out of memory");
    if (status != imaging::Status::ok)
        throw std::u16string(u"Resize failed");
    pixels_ = std::move(resized);
}

std::string PDFFastImage::rows() const {
    const std::size_t rowBytes = static_cast<std::size_t>(pixels_.width()) * pixels_.channels();
    std::string out;
    out.reserve(rowBytes * static_cast<std::size_t>(pixels_.height()));
    for (int y = 0; y < pixels_.height(); ++y)
        out.append(reinterpret_cast<const char*>(pixels_.data()) + static_cast<std::size_t>(y) * pixels_.stride(),
                   rowBytes);
    return out;
}

bool resizeSamples(std::string samples, int width, int height, int newWidth, int newHeight,
                   const std::string& colorSpaceName, int components, const std::string& palette,
                   int paletteEntries, int baseComponents, std::string& output) {
    output.clear();
    const bool hasPalette = !palette.empty();
    if (width <= 0 || height <= 0 || newWidth <= 0 || newHeight <= 0 || components <= 0 ||
        samples.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                              static_cast<std::size_t>(components))
        return false;
    const int entryBytes = colorSpaceName == "DeviceCMYK" ? 4 : 3;
    if (hasPalette && (baseComponents != entryBytes || paletteEntries <= 0 ||
                       palette.size() < static_cast<std::size_t>(paletteEntries) * entryBytes))
        return false;
    try {
        const auto* table = hasPalette ? reinterpret_cast<const std::uint8_t*>(palette.data()) : nullptr;
        PDFFastImage image(samples, width, height, colorSpaceName, components, table, paletteEntries);
        const std::size_t inputSize = samples.size();
        std::string().swap(samples);
        image.resize(newWidth, newHeight);
        output = image.rows();
        if (!hasPalette && output.size() > inputSize)
            output.clear();
    } catch (...) {
        // Every failure of the pixel work leaves the image as it was.
        output.clear();
    }
    return !output.empty();
}
