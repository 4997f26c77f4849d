// Every real-world picture decodes, or is refused with the picture error; a decoded one is
// written again as PNG and as JPEG where its layout allows, and reads back at the same size.
#include <map>
#include <sstream>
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

// "WIDTH HEIGHT" of each picture as PIL reads it, with one start of Python.
std::vector<std::string> sizesByPIL(const std::vector<std::filesystem::path>& files) {
    std::vector<std::string> args;
    for (const auto& file : files)
        args.push_back(file.string());
    std::istringstream lines(python("import sys\nfrom PIL import Image\n"
                                    "for p in sys.argv[1:]:\n"
                                    "  try: print(*Image.open(p).size)\n"
                                    "  except Exception as e: print('unread:', type(e).__name__)\n",
                                    args));
    std::vector<std::string> sizes;
    for (std::string line; std::getline(lines, line);)
        sizes.push_back(line);
    sizes.resize(files.size());
    return sizes;
}

class ImageCorpus : public trmtest::CorpusShareTest {};

TEST_P(ImageCorpus, EveryPictureDecodesOrIsRefusedCleanly) {
    TRM_REQUIRE_CORPUS("images");
    const auto all = trmtest::corpusFiles("images", {".png", ".jpg", ".jpeg", ".tif", ".tiff", ".bmp"});
    ASSERT_FALSE(all.empty());
    const auto files = share(all);
    const auto sizes = sizesByPIL(files);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto& file = files[i];
        const std::string name = file.filename().string();
        SCOPED_TRACE(name);
        const auto refused = kRefused.find(name);
        for (bool keep : {false, true}) {
            try {
                RasterImage image = decodeFile(file, formatFor(file), keep);
                EXPECT_EQ(refused, kRefused.end()) << "decodes although listed as refused";
                EXPECT_EQ(sizes[i], std::to_string(image.getWidth()) + " " + std::to_string(image.getHeight()));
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

TRM_CORPUS_SHARES(ImageCorpus);

} // namespace
