#include "engine/fileopt/tiff/TIFFOptimizer.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <filesystem>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include "FileOptTestUtil.h"
#include "TiffFixtures.h"
#include "platform/os/FaultInjection.h"

using namespace fileopttest;
using tifftest::Page;
using tifftest::RawPage;
namespace fs = std::filesystem;

namespace {

constexpr std::uint16_t kLZW = 5, kJPEG = 7;

class TIFFOptimizerTest : public ::testing::Test {
protected:
    void SetUp() override { trmtest::writeFile(output(), ""); }

    fs::path output() const { return dir / "out.tif"; }

    qvng::FileOptimizerResult optimize(const fs::path& input) {
        qvng::TIFFOptimizer optimizer;
        return optimizer.run(wide(input).c_str(), wide(output()).c_str(), progress);
    }

    // Pages of both files decode to the same pixels (an independent reader: PIL).
    void expectSamePixels(const fs::path& a, const fs::path& b, int tolerance = 0) {
        const auto r = trmtest::run({trmtest::python(),
                                     (trmtest::sourceDir() / "code/engine/fileopt/tests/fixtures/compare_tiff_pages.py").string(),
                                     a.string(), b.string(), std::to_string(tolerance)});
        EXPECT_EQ(r.exitCode, 0) << r.output;
    }

    trmtest::TempDir dir;
    CountingProgress progress;
};

struct Layout {
    const char* name;
    std::vector<Page> pages;
};
void PrintTo(const Layout& layout, std::ostream* os) { *os << layout.name; }

std::vector<Layout> rewritableLayouts() {
    Page rgb;
    Page grey;
    grey.samples = 1;
    grey.photometric = 1;
    Page grey16 = grey;
    grey16.bits = 16;
    Page rgba;
    rgba.samples = 4;
    rgba.alpha = true;
    Page palette = grey;
    palette.palette = true;
    Page separate;
    separate.planar = 2;
    Page bilevel = grey;
    bilevel.bits = 1;
    Page oneStrip = rgb;
    oneStrip.rowsPerStrip = 1000;
    Page lzw = rgb;
    lzw.compression = kLZW;
    Page jpeg = rgb;
    jpeg.compression = kJPEG;
    jpeg.photometric = 6;
    jpeg.rowsPerStrip = 16;
    Page tiled = rgb;
    tiled.tile = 16;
    tiled.width = 40;
    tiled.height = 40;
    Page tiledSeparate = tiled;
    tiledSeparate.planar = 2;
    Page bigger = grey;
    bigger.width = 100;
    bigger.height = 70;
    return {
        {"RGB", {rgb}},
        {"Grey", {grey}},
        {"Grey16", {grey16}},
        {"RGBAssociatedAlpha", {rgba}},
        {"Palette", {palette}},
        {"SeparatePlanes", {separate}},
        {"Bilevel", {bilevel}},
        {"OneStrip", {oneStrip}},
        {"SeparateThenContiguous", {separate, rgb}},
        {"ThenLZW", {rgb, lzw}},
        {"ThenTiled", {rgb, tiled}},
        {"ThenTiledSeparate", {separate, tiledSeparate}},
        {"ThenLargerGrey", {grey, bigger, grey}},
    };
}

} // namespace

class TIFFLayoutTest : public TIFFOptimizerTest, public ::testing::WithParamInterface<Layout> {};

TEST_P(TIFFLayoutTest, RewritesEveryPageWithLZWToTheSamePixels) {
    const Layout& layout = GetParam();
    tifftest::writeTIFF(dir / "in.tif", layout.pages);
    const auto result = optimize(dir / "in.tif");
    ASSERT_EQ(result.code, 0) << std::string(result.message.begin(), result.message.end());
    EXPECT_TRUE(result.message.empty());
    EXPECT_LT(sizeOf(output()), sizeOf(dir / "in.tif"));

    const auto pages = tifftest::readPages(output());
    ASSERT_EQ(pages.size(), layout.pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i].compression, kLZW) << i;
        EXPECT_EQ(pages[i].predictor, layout.pages[i].bits == 1 ? 1 : 2) << i;
        EXPECT_EQ(pages[i].tiled, layout.pages[i].tile != 0) << i;
        EXPECT_FLOAT_EQ(pages[i].xResolution, 150.0f) << i;
        // The first page's planar configuration holds for all pages.
        EXPECT_EQ(pages[i].planar, layout.pages[0].planar) << i;
    }
    expectSamePixels(dir / "in.tif", output());
}

INSTANTIATE_TEST_SUITE_P(Layouts, TIFFLayoutTest, ::testing::ValuesIn(rewritableLayouts()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TIFFOptimizerTest, KeepsPageOrderAndDescriptions) {
    std::vector<Page> pages(3);
    pages[0].description = "first";
    pages[1].description = "second";
    pages[2].description = "third";
    tifftest::writeTIFF(dir / "in.tif", pages);
    ASSERT_EQ(optimize(dir / "in.tif").code, 0);
    const auto out = tifftest::readPages(output());
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].description, "first");
    EXPECT_EQ(out[1].description, "second");
    EXPECT_EQ(out[2].description, "third");
    EXPECT_EQ(progress.added, 100);
    EXPECT_EQ(progress.completes, 1);
}

// The progress moves page by page to its hundred units, and a cancel stops the rewrite between
// pages and inside a large page, in each way a page is copied.
TEST_F(TIFFOptimizerTest, ProgressGoesPageByPageAndACancelStops) {
    tifftest::writeTIFF(dir / "pages.tif", std::vector<Page>(3));
    ASSERT_EQ(optimize(dir / "pages.tif").code, 0);
    EXPECT_EQ(progress.advanced, 100);

    progress = CountingProgress();
    progress.cancelAfter = 2; // after the second page
    EXPECT_EQ(optimize(dir / "pages.tif").code, qvng::FileOptimizerResult::kCancelled);
    EXPECT_EQ(progress.advanced, 66);

    Page large;
    large.width = 2000;
    large.height = 1500;
    large.rowsPerStrip = 100;
    Page byRow = large;
    byRow.rowsPerStrip = 1500; // written with other strips: copied line by line
    Page tiled = large;
    tiled.tile = 256;
    // A small first page (a file's first page is not tiled), then the large one.
    for (const auto& [name, page] : {std::pair{"strips", large}, std::pair{"lines", byRow}, std::pair{"tiles", tiled}}) {
        SCOPED_TRACE(name);
        tifftest::writeTIFF(dir / "large.tif", {Page(), page});
        progress = CountingProgress();
        progress.cancelAfter = 2; // at the first poll inside the large page
        EXPECT_EQ(optimize(dir / "large.tif").code, qvng::FileOptimizerResult::kCancelled);
        EXPECT_EQ(progress.advanced, 50);
    }
}

TEST_F(TIFFOptimizerTest, ReadsBigEndianFiles) {
    Page grey16;
    grey16.samples = 1;
    grey16.photometric = 1;
    grey16.bits = 16;
    tifftest::writeTIFF(dir / "in.tif", {Page{}, grey16}, true);
    ASSERT_EQ(trmtest::readFile(dir / "in.tif").substr(0, 2), "MM");
    ASSERT_EQ(optimize(dir / "in.tif").code, 0);
    EXPECT_EQ(tifftest::readPages(output()).size(), 2u);
    expectSamePixels(dir / "in.tif", output());
}

TEST_F(TIFFOptimizerTest, ALaterJPEGPageIsDecodedAndStoredAsRGB) {
    Page jpeg;
    jpeg.compression = kJPEG;
    jpeg.photometric = 6;
    jpeg.rowsPerStrip = 16;
    tifftest::writeTIFF(dir / "in.tif", {Page{}, jpeg});
    ASSERT_EQ(optimize(dir / "in.tif").code, 0);
    const auto out = tifftest::readPages(output());
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].compression, kLZW);
    expectSamePixels(dir / "in.tif", output(), 2);
}

TEST_F(TIFFOptimizerTest, KeepsEveryOrientation) {
    // The pixels are copied as stored, so the orientation must stay as it was for the picture to
    // show the same way.
    for (std::uint16_t orientation = 1; orientation <= 8; ++orientation) {
        Page page;
        page.orientation = orientation;
        tifftest::writeTIFF(dir / "in.tif", {page});
        ASSERT_EQ(optimize(dir / "in.tif").code, 0) << orientation;
        const auto out = tifftest::readPages(output());
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].orientation, orientation);
    }
}

TEST_F(TIFFOptimizerTest, AnOutputThatIsNotSmallerIsReportedAsNotReduced) {
    Page noise;
    noise.noise = true;
    tifftest::writeTIFF(dir / "in.tif", {noise});
    const auto result = optimize(dir / "in.tif");
    EXPECT_EQ(result.code, 1);
    EXPECT_TRUE(result.message.empty());
}

TEST_F(TIFFOptimizerTest, ExifDirectoriesAreCarriedOverForEveryPage) {
    RawPage page;
    page.fields = {tifftest::ascii(270, "with exif"), tifftest::rational(282, 300, 1), tifftest::rational(283, 300, 1),
                   tifftest::shorts(296, {2})};
    page.exif = {tifftest::rational(33434, 1, 250),  tifftest::rational(33437, 28, 10),
                 tifftest::shorts(34855, {200}),      tifftest::undefined(36864, "0220"),
                 tifftest::ascii(36867, "2024:05:06 07:08:09"), tifftest::undefined(37510, std::string("ASCII\0\0\0hello", 13)),
                 tifftest::shorts(40961, {1}),        tifftest::longs(40962, {16}),
                 tifftest::undefined(41728, "\x03")};
    page.width = 64;
    page.height = 64;
    RawPage second = page;
    second.exif = {tifftest::ascii(36867, "2030:01:02 03:04:05"), tifftest::shorts(34855, {800})};
    trmtest::writeFile(dir / "in.tif", tifftest::buildTIFF({page, second}));
    ASSERT_EQ(optimize(dir / "in.tif").code, 0);
    expectSamePixels(dir / "in.tif", output());

    // PIL reads both files' EXIF independently of libtiff. Rationals pass through libtiff as
    // floating-point numbers, so they are compared to six digits.
    auto exif = [](const fs::path& p) {
        return python("from PIL import Image\n"
                      "im = Image.open('" + p.string() + "')\n"
                      "for page in range(2):\n"
                      "    im.seek(page); e = im.getexif().get_ifd(0x8769)\n"
                      "    for k in sorted(e):\n"
                      "        v = e[k]\n"
                      "        print(page, k, ('%.6g' % float(v)) if hasattr(v, 'denominator') else repr(v))\n");
    };
    const std::string before = exif(dir / "in.tif");
    EXPECT_NE(before.find("0 36867 '2024:05:06 07:08:09'"), std::string::npos) << before;
    EXPECT_NE(before.find("0 33434 0.004"), std::string::npos) << before;
    EXPECT_NE(before.find("0 37510 b'ASCII\\x00\\x00\\x00hello'"), std::string::npos) << before;
    EXPECT_NE(before.find("1 36867 '2030:01:02 03:04:05'"), std::string::npos) << before;
    EXPECT_EQ(exif(output()), before);
}

struct Refusal {
    const char* name;
    std::int32_t code;
    const char16_t* message;
};

// Failures (code 2) name their reason and the file after the fixed text; the two codes for which
// the workflow shows a message of its own keep the bare text.
TEST_F(TIFFOptimizerTest, RefusesFilesItCannotRewriteWithoutLoss) {
    const auto check = [&](const Refusal& r, const fs::path& input) {
        const auto result = optimize(input);
        EXPECT_EQ(result.code, r.code) << r.name;
        if (r.code != 2) {
            EXPECT_EQ(result.message, r.message) << r.name;
            return;
        }
        const std::u16string start = std::u16string(r.message) + u" [[";
        const std::u16string end = u"," + wide(input) + u"]]";
        EXPECT_EQ(result.message.rfind(start, 0), 0u) << r.name;
        ASSERT_GT(result.message.size(), start.size() + end.size()) << r.name;  // a reason between them
        EXPECT_EQ(result.message.substr(result.message.size() - end.size()), end) << r.name;
    };
    const auto write = [&](const std::string& name, const std::vector<Page>& pages) {
        tifftest::writeTIFF(dir / name, pages);
        return dir / name;
    };
    const auto raw = [&](const std::string& name, const std::vector<RawPage>& pages, tifftest::RawLayout layout = {}) {
        trmtest::writeFile(dir / name, tifftest::buildTIFF(pages, layout));
        return dir / name;
    };

    Page lzw, jpeg, tiled, ycbcr, withPrivate;
    lzw.compression = kLZW;
    jpeg.compression = kJPEG;
    jpeg.photometric = 6;
    jpeg.rowsPerStrip = 16;
    tiled.tile = 16;
    check({"LZW", 1000, u"QVTIFF_ERROR_COMPRESSED_IMAGE_FOUND"}, write("lzw.tif", {lzw}));
    check({"JPEG", 1000, u"QVTIFF_ERROR_COMPRESSED_IMAGE_FOUND"}, write("jpeg.tif", {jpeg, Page{}}));
    // Tile offsets and byte counts are not among the tags a first page may hold.
    check({"Tiled", 1001, u"QVTIFF_ERROR_UNSUPPORTED_TAGS_FOUND"}, write("tiled.tif", {tiled}));

    RawPage plain;
    RawPage privateTag = plain;
    privateTag.fields = {tifftest::shorts(50000, {7})};
    check({"PrivateTag", 1001, u"QVTIFF_ERROR_UNSUPPORTED_TAGS_FOUND"}, raw("private.tif", {privateTag}));
    // Every page is checked, not only the first.
    check({"PrivateTagOnPage2", 1001, u"QVTIFF_ERROR_UNSUPPORTED_TAGS_FOUND"}, raw("private2.tif", {plain, privateTag}));
    RawPage makerNote = plain;
    makerNote.exif = {tifftest::undefined(37500, "maker notes")};
    check({"ExifMakerNote", 1001, u"QVTIFF_ERROR_UNSUPPORTED_TAGS_FOUND"}, raw("makernote.tif", {makerNote}));
    RawPage withExif = plain;
    withExif.exif = {tifftest::shorts(34855, {100})};
    check({"ExifChain", 2, u"QVTIFF_ERROR_EXIFIFD_COUNT"}, raw("exifchain.tif", {withExif}, {.exifNextPage = 0}));

    check({"Loop", 2, u"QVTIFF_ERROR_READTAGS"}, raw("loop.tif", {plain, plain}, {.lastNextPage = 0}));
    check({"PageBeyondEnd", 2, u"QVTIFF_ERROR_READTAGS"}, raw("beyond.tif", {plain, plain}, {.lastNextOffset = 0x7FFFFFF0}));
    trmtest::writeFile(dir / "text.tif", "not a TIFF file at all");
    check({"NotATIFF", 2, u"The TIFF file cannot be opened"}, dir / "text.tif");
    check({"Missing", 2, u"The TIFF file cannot be opened"}, dir / "missing.tif");
    EXPECT_EQ(optimize(dir / "missing.tif").message,
              u"The TIFF file cannot be opened [[No such file or directory," + wide(dir / "missing.tif") + u"]]");
}

TEST_F(TIFFOptimizerTest, AcceptsAPageWithoutPlanarConfiguration) {
    RawPage page;
    page.planarTag = false;
    page.width = 64;
    page.height = 64;
    trmtest::writeFile(dir / "in.tif", tifftest::buildTIFF({page}));
    EXPECT_EQ(optimize(dir / "in.tif").code, 0);
    expectSamePixels(dir / "in.tif", output());
}

TEST_F(TIFFOptimizerTest, RefusesSubsampledYCbCr) {
    Page page;
    page.photometric = 6;
    tifftest::writeTIFF(dir / "in.tif", {page});
    const auto result = optimize(dir / "in.tif");
    EXPECT_EQ(result.code, 2);
    EXPECT_EQ(result.message.rfind(u"QVTIFF_ERROR_COPYIFDTAGS [[", 0), 0u);
}

// A page whose image data are not in the file is refused before a strip is copied, with what is
// wrong as the reason: the work of a page is bounded by the file's size. The first file, found by
// fuzzing, states 720,897 strips of which one exists; the second's 100,000 strips all point at the
// same 16 bytes. errno is left at "No such file or directory" beforehand: the files exist, and no
// system call fails, so no system error may be quoted.
TEST_F(TIFFOptimizerTest, RefusesPagesWhoseDataAreNotInTheFile) {
    RawPage shared;
    shared.height = 100000;
    shared.data = std::string(16, 'x');
    shared.fields = {tifftest::longs(278, {1}), tifftest::longs(273, std::vector<std::uint32_t>(100000, 8)),
                     tifftest::longs(279, std::vector<std::uint32_t>(100000, 16))};
    // The second of two strips is short. (libtiff makes up the size of a lone strip that looks too
    // short, and reads on past it: that is its reading, and stays.)
    RawPage shortStrip;
    shortStrip.fields = {tifftest::longs(278, {4}), tifftest::longs(273, {8, 72}), tifftest::longs(279, {64, 32})};
    RawPage pastTheEnd;
    pastTheEnd.fields = {tifftest::longs(273, {100000})};
    RawPage huge;
    huge.width = huge.height = 100000;
    huge.data = std::string(128, 'x');
    huge.fields = {tifftest::longs(279, {128})};
    const std::pair<const char*, RawPage> made[] = {
        {"shared.tif", shared}, {"short.tif", shortStrip}, {"past.tif", pastTheEnd}, {"huge.tif", huge}};
    for (const auto& [name, page] : made)
        trmtest::writeFile(dir / name, tifftest::buildTIFF({page}));
    fs::copy_file(trmtest::sourceDir() / "code/engine/fileopt/tests/fixtures/strips-not-in-file.tif",
                  dir / "fuzzed.tif");

    const std::pair<const char*, const char16_t*> cases[] = {
        {"fuzzed.tif", u"a strip lies outside the file"},
        {"shared.tif", u"the strips claim more bytes than the file holds"},
        {"short.tif", u"a strip holds fewer bytes than its rows need"},
        {"past.tif", u"a strip lies outside the file"},
        {"huge.tif", u"a strip lies outside the file"},
    };
    for (const auto& [name, reason] : cases) {
        errno = ENOENT;
        const std::clock_t start = std::clock();
        const auto result = optimize(dir / name);
        EXPECT_LT(static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC, 0.5) << name;
        EXPECT_EQ(result.code, qvng::FileOptimizerResult::kFailed) << name;
        EXPECT_EQ(result.message, u"QVTIFF_ERROR_COPYIFDTAGS [[" + std::u16string(reason) + u"," + wide(dir / name) + u"]]")
            << name;
    }
}

// A file that exists but is cut short is named as such, not with a system error left over from an
// earlier call.
TEST_F(TIFFOptimizerTest, ATruncatedFileIsRefusedWithLibtiffsReason) {
    tifftest::writeTIFF(dir / "whole.tif", {Page{}});
    trmtest::writeFile(dir / "cut.tif", trmtest::readFile(dir / "whole.tif").substr(0, 6));
    errno = ENOENT;
    const auto result = optimize(dir / "cut.tif");
    EXPECT_EQ(result.code, qvng::FileOptimizerResult::kFailed);
    EXPECT_EQ(result.message, u"The TIFF file cannot be opened [[Cannot read TIFF header," + wide(dir / "cut.tif") + u"]]");
}

// A copy that cannot be written: the message names why instead of only the step that failed
// (writes past the file size limit), and a full disk is answered as one.
TEST_F(TIFFOptimizerTest, AFullDiskIsNamedAsTheReason) {
    Page page;
    page.width = 256;
    page.height = 256;
    tifftest::writeTIFF(dir / "in.tif", {page});
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    const auto result = optimize(dir / "in.tif");
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result.code, 2);
    EXPECT_EQ(result.message, u"QVTIFF_ERROR_COPYIFDTAGS [[File too large," + wide(dir / "in.tif") + u"]]");

    // A disk that fills up while pages are written, as the os layer reports it.
    os::injectFault(os::FaultPoint::Write, ENOSPC, 1000, 2);
    const auto injected = optimize(dir / "in.tif");
    os::clearFaults();
    EXPECT_EQ(injected.code, qvng::FileOptimizerResult::kDiskFull);

    // The temporary folder full before the first byte: a full disk, for the caller to say so.
    os::injectFault(os::FaultPoint::Write, ENOSPC, 1000);
    const auto full = optimize(dir / "in.tif");
    os::clearFaults();
    EXPECT_EQ(full.code, qvng::FileOptimizerResult::kDiskFull);
}

TEST_F(TIFFOptimizerTest, NamesOutsideTheAnsiCodePageAreOptimised) {
    tifftest::writeTIFF(dir / "\u041a\u0430\u0440\u0442\u0438\u043d\u0430.tif", {Page{}});
    const fs::path output = dir / "\u5831\u544a.tif";
    trmtest::writeFile(output, "");
    qvng::TIFFOptimizer optimizer;
    const auto result = optimizer.run(wide(dir / "\u041a\u0430\u0440\u0442\u0438\u043d\u0430.tif").c_str(),
                                      wide(output).c_str(), progress);
    EXPECT_EQ(result.code, 0) << std::string(result.message.begin(), result.message.end());
    expectSamePixels(dir / "\u041a\u0430\u0440\u0442\u0438\u043d\u0430.tif", output);
}
