#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/images/RasterImage.h"
#include "engine/images/RasterImageWrapper.h"
#include "engine/metafile/tests/MetafileBuilder.h"
#include "engine/picture/OptimizableImage.h"
#include "engine/settings/IProgress.h"
#include "engine/settings/ISettings.h"
#include "engine/streams/MemoryInputStream.h"
#include "platform/os/Text.h"

namespace fs = std::filesystem;

namespace {

struct TestSettings : ISettings {
    bool deleteCropped = true;
    bool resizing = true;
    int dpi = 100;
    bool jpegConversion = true;
    int minPixels = 0;
    int quality = 7;
    double threshold = 0.1;
    bool quantization = false;

    bool deleteCroppedAreas() const override { return deleteCropped; }
    bool allowResizing() const override { return resizing; }
    int documentDotsPerInch() const override { return dpi; }
    bool flattenEmbeddedObjects() const override { return false; }
    bool allowJPEGConversion() const override { return jpegConversion; }
    int minimumPixelCount() const override { return minPixels; }
    int jpegFileQualityLevel() const override { return quality; }
    int jpegQualityLevel() const override { return quality; }
    double losslessRatioThreshold() const override { return threshold; }
    bool reservedFlag() const override { return false; }
    bool keepMetadata() const override { return false; }
    int screenHeight() const override { return 800; }
    int screenWidth() const override { return 1280; }
    bool optimizeImagesOnSlideMasters() const override { return true; }
    bool allowQuantization() const override { return quantization; }
};

struct TestProgress : qvng::IProgress {
    std::vector<int> advanced;
    bool cancel = false;
    void complete() override {}
    void addWork(int, bool) override {}
    bool advance(int units, bool) override {
        advanced.push_back(units);
        return cancel;
    }
};

// What an independent reader (PIL) sees in a file: format, size and mode.
struct Seen {
    std::string format;
    int width = 0;
    int height = 0;
    std::string mode;
};

Seen look(const std::string& path) {
    const auto r = trmtest::run({trmtest::python(), "-c",
                                 "import sys; from PIL import Image; im = Image.open(sys.argv[1]); im.load(); "
                                 "print(im.format, im.size[0], im.size[1], im.mode)",
                                 path});
    Seen s;
    std::istringstream(r.output) >> s.format >> s.width >> s.height >> s.mode;
    return s;
}

std::string pathOf(const TempFilePtr& f) { return os::utf16ToUtf8(f->getPath()).value(); }

const QVRectangle kNoCrop;

// Shown at w x h pixels at 100 dots per inch.
QVRectangle shownAt(double w, double h) { return QVRectangle(0, 0, w / 100, h / 100); }

class OptimizableImageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        pictures_ = new trmtest::TempDir();
        const auto r = trmtest::run({trmtest::python(),
                                     (trmtest::sourceDir() / "code/engine/picture/tests/fixtures/make_pictures.py").string(),
                                     pictures_->path().string()});
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    static void TearDownTestSuite() {
        delete pictures_;
        pictures_ = nullptr;
    }

    // A source file holding a copy of the named picture (or of the given bytes).
    static TempFilePtr source(const std::string& name) {
        return sourceBytes(trmtest::readFile(pictures_->path() / name));
    }
    static TempFilePtr sourceBytes(const std::string& bytes) {
        auto file = std::make_shared<TempFile>();
        trmtest::writeFile(pathOf(file), bytes);
        return file;
    }

    // Optimises with the given placements; the status pointer is used when status is not null.
    std::unique_ptr<OptimizableImage> run(std::int32_t kind, TempFilePtr src,
                                          std::vector<std::pair<QVRectangle, QVRectangle>> placements,
                                          std::int32_t* status = nullptr, bool keepAspect = false,
                                          bool losslessOnly = false) {
        auto image = std::make_unique<OptimizableImage>(kind, std::move(src), keepAspect, losslessOnly);
        for (const auto& [crop, display] : placements)
            image->addPlacement(crop, display);
        EXPECT_TRUE(image->optimize(settings, progress, status));
        return image;
    }

    static trmtest::TempDir* pictures_;
    TestSettings settings;
    TestProgress progress;
};

trmtest::TempDir* OptimizableImageTest::pictures_ = nullptr;

} // namespace

TEST_F(OptimizableImageTest, PicturesTooSmallOrThinAndUnhandledKindsStayButProgressAdvances) {
    struct Case {
        const char* file;
        std::int32_t kind;
    };
    for (const Case& c : {Case{"tiny.png", 2}, Case{"line.png", 2}, Case{"photo.bmp", 1}, Case{"photo.bmp", 6}}) {
        progress.advanced.clear();
        std::int32_t status = -7;
        auto image = run(c.kind, source(c.file), {{kNoCrop, shownAt(10, 10)}}, &status);
        EXPECT_FALSE(image->isImproved()) << c.file << " kind " << c.kind;
        EXPECT_FALSE(image->isKindChanged());
        ASSERT_EQ(progress.advanced.size(), 1u);
        EXPECT_EQ(progress.advanced[0], image->getSourceSize());
        // The decision ran for the small pictures only.
        EXPECT_EQ(status, c.kind == 2 ? 0 : -7) << c.file;
    }
}

TEST_F(OptimizableImageTest, CancelAndBrokenPictures) {
    progress.cancel = true;
    auto image = std::make_unique<OptimizableImage>(2, source("photo.png"), false, false);
    image->addPlacement(kNoCrop, shownAt(400, 300));
    EXPECT_FALSE(image->optimize(settings, progress, nullptr));

    progress.cancel = false;
    for (std::int32_t kind : {2, 3, 4, 5, 7, 8}) {
        auto broken = run(kind, sourceBytes("not a picture at all, just some text of some length"), {{kNoCrop, shownAt(10, 10)}});
        EXPECT_FALSE(broken->isImproved()) << kind;
    }
    EXPECT_THROW(image->getCrop(1), std::out_of_range);
    EXPECT_THROW(image->isCropChanged(-1), std::out_of_range);
}

TEST_F(OptimizableImageTest, ResamplesToTheLargestSizeShown) {
    // Once at half size, then twice at different sizes: the larger need wins.
    auto half = run(3, source("photo.jpg"), {{kNoCrop, shownAt(200, 150)}});
    ASSERT_TRUE(half->isImproved());
    Seen s = look(pathOf(half->getResultFile()));
    EXPECT_EQ(s.format, "JPEG");
    EXPECT_EQ(s.width, 200);
    EXPECT_EQ(s.height, 150);

    auto two = run(3, source("photo.jpg"), {{kNoCrop, shownAt(100, 75)}, {kNoCrop, shownAt(300, 120)}});
    s = look(pathOf(two->getResultFile()));
    EXPECT_EQ(s.width, 300);
    EXPECT_EQ(s.height, 120);

    // Keeping the aspect ratio follows the smaller need; never enlarged.
    auto aspect = run(3, source("photo.jpg"), {{kNoCrop, shownAt(300, 120)}}, nullptr, true);
    s = look(pathOf(aspect->getResultFile()));
    EXPECT_EQ(s.width, 160);
    EXPECT_EQ(s.height, 120);
    auto large = run(3, source("photo.jpg"), {{kNoCrop, shownAt(4000, 3000)}});
    s = look(pathOf(large->getResultFile()));
    EXPECT_EQ(s.width, 400);
    EXPECT_EQ(s.height, 300);
}

TEST_F(OptimizableImageTest, CutsAwayWhatNoPlacementShowsAndRewritesTheCrops) {
    // One placement hides the left quarter, the other shows only the third quarter: the left
    // quarter goes.
    const QVRectangle cropA(0.25, 0, 0, 0), cropB(0.5, 0, 0.25, 0);
    auto image = run(3, source("photo.jpg"), {{cropA, shownAt(300, 300)}, {cropB, shownAt(100, 300)}});
    ASSERT_TRUE(image->isImproved());
    Seen s = look(pathOf(image->getResultFile()));
    EXPECT_EQ(s.width, 300);
    EXPECT_EQ(s.height, 300);
    EXPECT_TRUE(image->isCropChanged(0));
    EXPECT_TRUE(image->isCropChanged(1));
    const QVRectangle a = image->getCrop(0), b = image->getCrop(1);
    EXPECT_NEAR(a.left, 0, 1e-9);
    EXPECT_NEAR(a.right, 0, 1e-9);
    EXPECT_NEAR(b.left, 1.0 / 3, 1e-9);
    EXPECT_NEAR(b.right, 1.0 / 3, 1e-9);

    // Without deleting cropped areas nothing is cut and the crops stay.
    settings.deleteCropped = false;
    auto kept = run(3, source("photo.jpg"), {{cropA, shownAt(300, 300)}});
    EXPECT_EQ(look(pathOf(kept->getResultFile())).width, 400);
    EXPECT_FALSE(kept->isCropChanged(0));
    EXPECT_EQ(kept->getCrop(0), cropA);
}

// The cut is made at whole pixels; each rewritten crop must start and end where the placement's
// visible area did in the source, or line art shifts against the original.
TEST_F(OptimizableImageTest, CropsAreRewrittenFromTheWholePixelsCut) {
    settings.resizing = false;
    const std::string gradient = trmtest::readFile(pictures_->path() / "gradient.png");
    const double kWidth = 200;
    const std::pair<double, double> cases[] = {{0.053, 0}, {0.0525, 0.1037}, {0, 0.2575}, {0.251, 0.249}};
    for (const auto& [left, right] : cases) {
        SCOPED_TRACE(left);
        MemoryInputStream in(reinterpret_cast<const std::uint8_t*>(gradient.data()), static_cast<std::uint32_t>(gradient.size()));
        RasterImage picture(in, FastImage::kSourcePNG, false);
        RasterImageWrapper wrapper(picture, RasterImageWrapper::kApply);
        OptimizableImage::Crops crops{{QVRectangle(left, 0, right, 0), false}};
        OptimizableImage::cropAndResample(wrapper, settings, false, crops, {shownAt(100, 4)}, 0, false);
        ASSERT_TRUE(crops[0].second);
        const QVRectangle& crop = crops[0].first;
        EXPECT_GE(crop.left, 0);
        EXPECT_GE(crop.right, 0);
        // Column 0 of the cut picture holds the number of the source column it came from.
        const double cutFrom = picture.bitmap().getPixels()[0];
        const double width = picture.getWidth();
        EXPECT_NEAR(cutFrom + crop.left * width, kWidth * left, 1e-9);
        EXPECT_NEAR(cutFrom + (1 - crop.right) * width, kWidth * (1 - right), 1e-9);
    }
}

// A placement shown with no width or height (an extent of 0 a user may widen later, or nothing
// known at all) leaves the picture its pixels: no cut, no resampling; re-encoding still happens.
TEST_F(OptimizableImageTest, AZeroWidthOrHeightStopsCroppingAndResamplingButNotEncoding) {
    for (const QVRectangle& display : {QVRectangle(), QVRectangle(1, 1, 1, 2), QVRectangle(1, 1, 2, 1)}) {
        SCOPED_TRACE(display.right);
        auto image = run(3, source("photo.jpg"), {{QVRectangle(0.25, 0, 0.25, 0), shownAt(100, 100)}, {kNoCrop, display}});
        ASSERT_TRUE(image->isImproved()); // quality 95 written again at level 7
        Seen s = look(pathOf(image->getResultFile()));
        EXPECT_EQ(s.width, 400);
        EXPECT_EQ(s.height, 300);
        EXPECT_FALSE(image->isCropChanged(0));
    }
}

TEST_F(OptimizableImageTest, LosslessRatioDecidesBetweenPNGAndJPEG) {
    // Shown at half size, so every picture is resampled and improved: the format is then the
    // ratio's decision alone.
    struct Case {
        const char* file;
        std::int32_t kind;
        double threshold;
        std::int32_t resultKind;
    };
    const Case cases[] = {
        {"photo.png", 2, 0.1, 3},   // a photograph stored as PNG becomes JPEG
        {"photo.tif", 4, 0.1, 3},
        {"photo.bmp", 5, 0.1, 3},
        {"diagram.png", 2, 0.1, 2}, // far below a tenth of its raw size: stays PNG
        {"photo.png", 2, 100, 2},   // a threshold above any ratio keeps even a photograph PNG
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " threshold " + std::to_string(c.threshold));
        settings.threshold = c.threshold;
        auto image = run(c.kind, source(c.file), {{kNoCrop, shownAt(200, 150)}});
        ASSERT_TRUE(image->isImproved());
        EXPECT_EQ(image->getResultKind(), c.resultKind);
        EXPECT_LT(image->getResultFile()->getSize(), image->getSourceSize());
        Seen s = look(pathOf(image->getResultFile()));
        EXPECT_EQ(s.format, c.resultKind == 3 ? "JPEG" : "PNG");
        EXPECT_EQ(s.width, 200);
    }
    // Lossless only, by the object, by the settings: never JPEG.
    settings.threshold = 0.1;
    auto object = run(2, source("photo.png"), {{kNoCrop, shownAt(200, 150)}}, nullptr, false, true);
    EXPECT_EQ(object->getResultKind(), 2);
    settings.jpegConversion = false;
    auto noJpeg = run(4, source("photo.tif"), {{kNoCrop, shownAt(200, 150)}});
    ASSERT_TRUE(noJpeg->isImproved());
    EXPECT_EQ(noJpeg->getResultKind(), 2);
    EXPECT_EQ(look(pathOf(noJpeg->getResultFile())).format, "PNG");
}

// The picture's own tag (and a PNG's "msOG" chunk) overrule what the placements would allow:
// shown at half size, each picture is processed only as far as its marks let it.
TEST_F(OptimizableImageTest, PictureTagsHoldTheDecisionBack) {
    struct Case {
        const char* file;
        std::int32_t kind;
        bool improved;
        std::int32_t resultKind;
        int width;
    };
    const Case cases[] = {
        {"photo.jpg", 3, true, 3, 200},          // no mark: resampled
        {"untouched.jpg", 3, false, 3, 0},       // leave untouched
        {"untouched.png", 2, false, 2, 0},
        {"marked.png", 2, false, 2, 0},          // "msOG"
        {"no-resampling.jpg", 3, true, 3, 400},  // re-encoded at full size
        {"lossless-only.png", 2, true, 2, 200},  // resampled, but stays PNG
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto image = run(c.kind, source(c.file), {{kNoCrop, shownAt(200, 150)}});
        ASSERT_EQ(image->isImproved(), c.improved);
        EXPECT_EQ(image->getResultKind(), c.resultKind);
        if (c.improved) {
            EXPECT_EQ(look(pathOf(image->getResultFile())).width, c.width);
        }
    }
}

TEST_F(OptimizableImageTest, LargerCutCandidateFallsBackToTheWholeSourceAsPNG) {
    // A one-pixel checkerboard turns into grey noise when resampled by 0.7; its PNG is far larger
    // than the PNG of the whole checkerboard, which wins against the uncompressed TIFF.
    auto image = run(4, source("checker.tif"), {{QVRectangle(0.1, 0, 0, 0), shownAt(252, 210)}});
    ASSERT_TRUE(image->isImproved());
    EXPECT_EQ(image->getResultKind(), 2);
    EXPECT_FALSE(image->isCropChanged(0));
    EXPECT_EQ(image->getCrop(0), QVRectangle(0.1, 0, 0, 0));
    Seen s = look(pathOf(image->getResultFile()));
    EXPECT_EQ(s.format, "PNG");
    EXPECT_EQ(s.width, 400);
    EXPECT_EQ(s.height, 300);
}

TEST_F(OptimizableImageTest, TransparentPicturesAreCutButNeverResampledNorJPEG) {
    auto image = run(2, source("alpha.png"), {{QVRectangle(0.1, 0.1, 0.1, 0.1), shownAt(100, 75)}});
    ASSERT_TRUE(image->isImproved());
    EXPECT_EQ(image->getResultKind(), 2);
    Seen s = look(pathOf(image->getResultFile()));
    EXPECT_EQ(s.format, "PNG");
    EXPECT_EQ(s.mode, "RGBA");
    EXPECT_EQ(s.width, 320);
    EXPECT_EQ(s.height, 240);
}

TEST_F(OptimizableImageTest, TaggedJPEGIsOnlyReprocessedWhenTheSettingsAskForMore) {
    struct Case {
        const char* file;
        int level;
        double shownWidth;
        std::int32_t status;
    };
    const Case cases[] = {
        {"tagged5.jpg", 5, 400, 1},
        {"tagged5.jpg", 9, 400, 1},
        {"tagged5.jpg", 4, 400, 0},
        {"tagged5.jpg", 5, 300, 0}, // 75 % of the pixels are needed now
        {"tagged0.jpg", 9, 400, 0}, // no level recorded
        {"photo.jpg", 9, 400, 0},   // not tagged
    };
    for (const Case& c : cases) {
        settings.quality = c.level;
        std::int32_t status = -1;
        auto image = run(3, source(c.file), {{kNoCrop, shownAt(c.shownWidth, 300)}}, &status);
        EXPECT_EQ(status, c.status) << c.file << " level " << c.level << " width " << c.shownWidth;
        if (c.status == 1) {
            EXPECT_FALSE(image->isImproved());
        }
    }
    // What the optimiser writes carries its tag: optimising the result again is skipped.
    settings.quality = 5;
    auto first = run(3, source("photo.jpg"), {{kNoCrop, shownAt(400, 300)}});
    ASSERT_TRUE(first->isImproved());
    std::int32_t status = -1;
    run(3, sourceBytes(trmtest::readFile(pathOf(first->getResultFile()))), {{kNoCrop, shownAt(400, 300)}}, &status);
    EXPECT_EQ(status, 1);
}

TEST_F(OptimizableImageTest, MinimumPixelCountAppliesOnlyWithAStatus) {
    settings.minPixels = 5000; // small.jpg has 60 x 40
    std::int32_t status = -1;
    auto skipped = run(3, source("small.jpg"), {{kNoCrop, shownAt(60, 40)}}, &status);
    EXPECT_EQ(status, 2);
    EXPECT_FALSE(skipped->isImproved());
    auto processed = run(3, source("small.jpg"), {{kNoCrop, shownAt(60, 40)}});
    EXPECT_TRUE(processed->isImproved());
}

TEST_F(OptimizableImageTest, PaletteReductionWinsForFewColours) {
    settings.quantization = true;
    auto image = run(4, source("checker.tif"), {{kNoCrop, shownAt(400, 300)}});
    ASSERT_TRUE(image->isImproved());
    EXPECT_EQ(image->getResultKind(), 2);
    Seen s = look(pathOf(image->getResultFile()));
    EXPECT_EQ(s.format, "PNG");
    EXPECT_TRUE(s.mode == "P" || s.mode == "1") << s.mode;
}

TEST_F(OptimizableImageTest, MetafileHoldingOneBitmapIsReplacedByItsBitmap) {
    using namespace metafiletest;
    const Dib dib = makeDib(200, 150);
    Emf emf;
    emf.bounds[2] = 199;
    emf.bounds[3] = 149;
    emf.stretchDIBits(dib, 0, 0, 200, 150);
    auto image = run(8, sourceBytes(emf.build()), {{kNoCrop, shownAt(200, 150)}});
    ASSERT_TRUE(image->isImproved());
    EXPECT_TRUE(image->isKindChanged());
    Seen s = look(pathOf(image->getResultFile()));
    EXPECT_EQ(s.width, 200);
    EXPECT_EQ(s.height, 150);

    // The same bitmap with a rectangle drawn over it stays a metafile.
    emf.record(43, {0, 0, 10, 10});
    auto covered = run(8, sourceBytes(emf.build()), {{kNoCrop, shownAt(200, 150)}});
    EXPECT_FALSE(covered->isImproved());
}
