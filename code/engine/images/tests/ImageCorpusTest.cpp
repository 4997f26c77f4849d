// Every real-world picture decodes, or is refused with the picture error; a decoded one is
// written again as PNG and as JPEG where its layout allows, and reads back at the same size.
#include <map>
#include <string>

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

// The pictures of the corpus the bitmap layer cannot read, with the reason it gives; every other
// picture must decode.
const std::map<std::string, std::string> kRefused = {
    {"old-style-jpeg-compression.tif", "TIFF read failed"}, // JPEG of the 1992 TIFF form
};

TEST(ImageCorpus, EveryPictureDecodesOrIsRefusedCleanly) {
    TRM_REQUIRE_CORPUS("images");
    const auto files = trmtest::corpusFiles("images", {".png", ".jpg", ".jpeg", ".tif", ".tiff", ".bmp"});
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        const std::string name = file.filename().string();
        SCOPED_TRACE(name);
        const auto refused = kRefused.find(name);
        for (bool keep : {false, true}) {
            try {
                RasterImage image = decodeFile(file, formatFor(file), keep);
                EXPECT_EQ(refused, kRefused.end()) << "decodes although listed as refused";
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
                ASSERT_NE(refused, kRefused.end()) << "refused: " << e.what();
                EXPECT_NE(std::string(e.what()).find(refused->second), std::string::npos) << e.what();
            }
        }
    }
}

} // namespace
