// Every real-world picture decodes, or is refused with the picture error; a decoded one is
// written again as PNG and as JPEG where its layout allows, and reads back at the same size.
#include <gtest/gtest.h>

#include "PictureTestSupport.h"
#include "TestSupport.h"
#include "engine/images/ImageExceptions.h"

using namespace pictest;

namespace {

int formatFor(const std::filesystem::path& p) {
    const std::string ext = p.extension().string();
    if (ext == ".png")
        return FastImage::kSourcePNG;
    if (ext == ".jpg" || ext == ".jpeg")
        return FastImage::kSourceJPEG;
    if (ext == ".tif" || ext == ".tiff")
        return FastImage::kSourceTIFF;
    return FastImage::kSourceBMP;
}

TEST(ImageCorpus, EveryPictureDecodesOrIsRefusedCleanly) {
    TRM_REQUIRE_CORPUS("images");
    const auto files = trmtest::corpusFiles("images", {".png", ".jpg", ".jpeg", ".tif", ".tiff", ".bmp"});
    ASSERT_FALSE(files.empty());
    int decoded = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        for (bool keep : {false, true}) {
            try {
                RasterImage image = decodeFile(file, formatFor(file), keep);
                ++decoded;
                const auto size =
                    python("import sys\nfrom PIL import Image\nprint(*Image.open(sys.argv[1]).size)",
                           {file.string()});
                EXPECT_EQ(size,
                          std::to_string(image.getWidth()) + " " + std::to_string(image.getHeight()) + "\n");
                RasterImage small = image;
                small.resample(std::max(1, image.getWidth() / 3), std::max(1, image.getHeight() / 3));
                if (image.bitmap().getColourType() != FastImage::kCMYK) {
                    RasterImage back = decodeBytes(saved(small, FastImage::kSavePNG), FastImage::kSourcePNG);
                    EXPECT_EQ(back.getWidth(), small.getWidth());
                }
                if (!small.hasTransparency()) {
                    RasterImage back =
                        decodeBytes(saved(small, FastImage::kSaveJPEG), FastImage::kSourceJPEG);
                    EXPECT_EQ(back.getHeight(), small.getHeight());
                }
            } catch (const RasterImageException& e) {
                // Refused: that is a clean outcome too, but say which.
                std::cout << file.filename() << " refused: " << e.what() << "\n";
            }
        }
    }
    EXPECT_GT(decoded, 0);
}

} // namespace
