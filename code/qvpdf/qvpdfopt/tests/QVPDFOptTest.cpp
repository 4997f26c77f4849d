#include "qvpdf/qvpdfopt/QVPDFOpt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>

#include <sys/resource.h>

#include "FaxData.h"
#include "PdfBuilder.h"
#include "TestSupport.h"
#include "engine/images/FastImage.h"
#include "engine/settings/IProgress.h"
#include "platform/imaging/Primitives.h"
#include "platform/os/Files.h"
#include "platform/pdflib/Document.h"
#include "platform/pdflib/Error.h"
#include "platform/pdflib/Image.h"
#include "platform/pdflib/Page.h"

namespace {

using trmtest::PdfBuilder;
using trmtest::ref;

std::u16string wide(const std::filesystem::path& p) {
    return os::fromNativePath(p.string());
}

// Samples that neither Flate nor JPEG can make much smaller, so any saving comes from re-sampling.
std::string noise(std::size_t bytes, unsigned seed = 7) {
    std::mt19937 random(seed);
    std::string s(bytes, '\0');
    for (char& c : s)
        c = static_cast<char>(random() & 0xFF);
    return s;
}

// A photo-like picture: gradients with grain, which Flate packs poorly and JPEG well.
std::string photo(int w, int h, int components) {
    std::mt19937 random(11);
    std::string s;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < components; ++c)
                s.push_back(static_cast<char>(((x / 2 + y / 3 + c * 40) & 0xEF) + (random() & 15)));
    return s;
}

std::string imageEntries(int w, int h, const std::string& colourSpace, const std::string& extra = {}, int bits = 8) {
    return "/Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " + std::to_string(h) +
           " /ColorSpace " + colourSpace + " /BitsPerComponent " + std::to_string(bits) + " " + extra;
}

// Bi-level rows of 300 x 200 pixels (1 = black, 38 bytes a row): a checkerboard of single pixels,
// which fax coding stores worse than Flate, or sparse strokes as of text, which it stores better.
std::string faxRows(bool checkerboard) {
    constexpr int kWidth = 300, kHeight = 200, kRowBytes = 38;
    std::string rows(kRowBytes * kHeight, '\0');
    const auto set = [&](int x, int y) { rows[y * kRowBytes + x / 8] |= static_cast<char>(0x80 >> (x % 8)); };
    std::mt19937 random(3);
    if (checkerboard) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = y % 2; x < kWidth; x += 2)
                set(x, y);
    }
    for (int stroke = 0; !checkerboard && stroke < 60; ++stroke) {
        const int x0 = static_cast<int>(random() % (kWidth - 40)), y0 = static_cast<int>(random() % (kHeight - 2));
        const int length = 5 + static_cast<int>(random() % 35);
        for (int x = x0; x < x0 + length; ++x)
            for (int y = y0; y < y0 + 2; ++y)
                set(x, y);
    }
    return rows;
}

// What a fax picture without /BlackIs1 decodes to: 0 is black (the padding too is white).
std::string inverted(std::string bits) {
    for (char& c : bits)
        c = static_cast<char>(~c);
    return bits;
}

class CancellingProgress : public qvng::IProgress {
public:
    void complete() override {}
    void addWork(int units, bool) override { work += units; }
    bool advance(int, bool) override { return ++calls >= cancelAt; }
    long long work = 0;
    int calls = 0;
    int cancelAt = 1 << 30;
};

class PDFOpt : public ::testing::Test {
protected:
    PDFImageParser::QVPDFResult optimize(const std::string& pdf, bool skipVersionCheck = false,
                                         bool deletePieceInfo = true, bool allowJPEG = true) {
        trmtest::writeFile(dir / "in.pdf", pdf);
        opt = std::make_unique<QVPDFOpt>(wide(dir / "in.pdf"), wide(dir / "out.pdf"), wide(dir / "temp.pdf"),
                                         callback, skipVersionCheck);
        return opt->optimize(7, 96, allowJPEG, true, true, deletePieceInfo, false, u"");
    }
    std::unique_ptr<pdflib::Document> output() { return pdflib::Document::open(wide(dir / "out.pdf")); }
    // The first image XObject's dictionary on page 1, under the resource name /Im0.
    pdflib::Object outputImage(pdflib::Document& document) {
        return document.page(0).resources().get("XObject").get("Im0");
    }

    trmtest::TempDir dir;
    CancellingProgress progress;
    ProgressCallback callback{&progress};
    std::unique_ptr<QVPDFOpt> opt;
};

TEST_F(PDFOpt, RefusalsAndWhatPasses) {
    // A signature a hundred levels down a field tree, deeper than any real form.
    std::string deepField = "<< /FT /Sig /T (s) /V << /Type /Sig >> >>";
    for (int level = 0; level < 100; ++level)
        deepField = "<< /T (f) /Kids [" + deepField + "] >>";
    struct Case {
        const char* what;
        std::string version;
        std::string catalog;
        bool skipVersionCheck;
        PDFImageParser::QVPDFResult expected;
    } cases[] = {
        {"PDF 2.0", "2.0", "", false, PDFImageParser::kVersionTooNew},
        {"PDF 2.0, check skipped", "2.0", "", true, PDFImageParser::kDone},
        {"1.9 at extension level 8", "1.9", "/Extensions << /ADBE << /BaseVersion /1.9 /ExtensionLevel 8 >> >>", false,
         PDFImageParser::kDone},
        {"1.9 at extension level 9", "1.9", "/Extensions << /ADBE << /BaseVersion /1.9 /ExtensionLevel 9 >> >>", false,
         PDFImageParser::kVersionTooNew},
        {"1.7 at extension level 11", "1.7", "/Extensions << /ADBE << /BaseVersion /1.7 /ExtensionLevel 11 >> >>",
         false, PDFImageParser::kDone},
        {"portfolio", "1.7", "/Collection << /Type /Collection >>", false, PDFImageParser::kPortfolio},
        {"signed form", "1.7", "/AcroForm << /Fields [] /SigFlags 3 >>", false, PDFImageParser::kSigned},
        {"form with SigFlags 0", "1.7", "/AcroForm << /Fields [] /SigFlags 0 >>", false, PDFImageParser::kDone},
        {"usage rights", "1.7", "/Perms << /UR3 << /Type /Sig >> >>", false, PDFImageParser::kSigned},
        {"older usage rights", "1.7", "/Perms << /UR << /Type /Sig >> >>", false, PDFImageParser::kSigned},
        {"signature field without SigFlags", "1.7",
         "/AcroForm << /Fields [ << /FT /Sig /T (s) /V << /Type /Sig >> >> ] >>", false, PDFImageParser::kSigned},
        {"empty signature field", "1.7", "/AcroForm << /Fields [ << /FT /Sig /T (s) >> ] >>", false,
         PDFImageParser::kDone},
        {"signature field nested deeper than forms go", "1.7", "/AcroForm << /Fields [" + deepField + "] >>", false,
         PDFImageParser::kSigned},
    };
    for (const Case& c : cases) {
        PdfBuilder b(c.version);
        b.addPage("<< >>", "0 0 m 10 10 l S");
        EXPECT_EQ(optimize(b.build(c.catalog), c.skipVersionCheck), c.expected) << c.what;
        EXPECT_EQ(std::filesystem::exists(dir / "out.pdf"), c.expected == PDFImageParser::kDone) << c.what;
        std::filesystem::remove(dir / "out.pdf");
    }
    EXPECT_EQ(optimize("not a PDF at all"), PDFImageParser::kCannotOpen);

    // After a result other than 7 the caller's text is left alone.
    int code = -1;
    char text[256] = "untouched";
    opt->exception(code, text);
    EXPECT_EQ(code, 0);
    EXPECT_STREQ(text, "untouched");
}

TEST_F(PDFOpt, PasswordProtectedFilesAreRefused) {
    PdfBuilder b;
    b.addPage("<< >>", "0 0 m 10 10 l S");
    trmtest::writeFile(dir / "plain.pdf", b.build());
    const std::string in = (dir / "plain.pdf").string(), out = (dir / "locked.pdf").string();
    ASSERT_EQ(trmtest::run({"qpdf", "--encrypt", "user", "owner", "256", "--", in, out}).exitCode, 0);
    opt = std::make_unique<QVPDFOpt>(wide(dir / "locked.pdf"), wide(dir / "out.pdf"), wide(dir / "t.pdf"), callback,
                                     false);
    EXPECT_EQ(opt->optimize(7, 96, true, true, true, true, false, u""), PDFImageParser::kPasswordProtected);
}

TEST_F(PDFOpt, ImagesShrinkToTheirShownSizeOnceAndKeepNoStaleParameters) {
    // 400 x 300 RGB drawn 100 x 75 points (133 x 100 pixels at 96 ppi) three times, stored with a
    // PNG predictor, so replacing the data must drop /DecodeParms.
    PdfBuilder b;
    const std::string rgb = noise(400 * 300 * 3);
    const int image = b.addStream(imageEntries(400, 300, "/DeviceRGB",
                                               "/Filter /FlateDecode /DecodeParms << /Predictor 2 /Colors 3 "
                                               "/Columns 400 >>"),
                                  trmtest::deflated(rgb));
    b.addPage("<< /XObject << /Im0 " + ref(image) + " >> >>",
              "q 100 0 0 75 0 0 cm /Im0 Do Q q 100 0 0 75 200 0 cm /Im0 Do Q q 100 0 0 75 0 300 cm /Im0 Do Q");
    ASSERT_EQ(optimize(b.build()), PDFImageParser::kDone);
    EXPECT_GT(progress.work, 3 * 400 * 300 * 3);

    auto document = output();
    const pdflib::Object im = outputImage(*document);
    EXPECT_EQ(im.get("Width").integerValue(), 133);
    EXPECT_EQ(im.get("Height").integerValue(), 100);
    EXPECT_TRUE(im.get("DecodeParms").isNull());
    EXPECT_LT(std::filesystem::file_size(dir / "out.pdf"), std::filesystem::file_size(dir / "in.pdf") / 4);
    EXPECT_EQ(trmtest::run({"qpdf", "--check", (dir / "out.pdf").string()}).exitCode, 0);
}

TEST_F(PDFOpt, StorageFollowsTheDecisionTable) {
    const std::string fax = "/Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 300 >>";
    const std::string checkerboard = faxRows(true), strokes = faxRows(false);
    struct Case {
        const char* what;
        std::string colourSpace;
        std::string stored;  // the data as the file holds it
        std::string entries; // its filter
        int bits;
        std::string expectedFilter;
        bool colourTransform; // /DecodeParms says it
        std::string samples;  // what the output decodes to (lossless storage), when given
    } cases[] = {
        {"smooth raw RGB becomes JPEG", "/DeviceRGB", photo(300, 200, 3), "", 8, "DCTDecode", false, ""},
        {"flat raw gray stays Flate", "/DeviceGray", std::string(300 * 200, '\x80'), "", 8, "FlateDecode", false,
         std::string(300 * 200, '\x80')},
        {"CMYK JPEG says its transform", "/DeviceCMYK", trmtest::deflated(photo(300, 200, 4)), "/Filter /FlateDecode",
         8, "DCTDecode", true, ""},
        // No JBIG2 encoder: a fax picture becomes Flate when that is smaller, else stays as it is.
        {"fax smaller as Flate", "/DeviceGray", trmtest::group4(checkerboard, 300, 200, dir / "g4.tif"), fax, 1,
         "FlateDecode", false, inverted(checkerboard)},
        {"fax smaller as fax", "/DeviceGray", trmtest::group4(strokes, 300, 200, dir / "g4.tif"), fax, 1,
         "CCITTFaxDecode", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.stored.empty());
        PdfBuilder b;
        const int image = b.addStream(imageEntries(300, 200, c.colourSpace, c.entries, c.bits), c.stored);
        // Drawn at full size: only the storage changes.
        b.addPage("<< /XObject << /Im0 " + ref(image) + " >> >>", "q 225 0 0 150 0 0 cm /Im0 Do Q");
        ASSERT_EQ(optimize(b.build()), PDFImageParser::kDone);
        auto document = output();
        const pdflib::Object im = outputImage(*document);
        EXPECT_EQ(im.get("Filter").nameValue(), c.expectedFilter);
        EXPECT_EQ(im.get("DecodeParms").hasKey("ColorTransform"), c.colourTransform);
        EXPECT_EQ(im.get("Width").integerValue(), 300);
        EXPECT_EQ(im.get("BitsPerComponent").integerValue(), c.bits);
        if (c.expectedFilter == "FlateDecode") {
            EXPECT_TRUE(im.get("DecodeParms").isNull()) << "no parameters of the fax coding left";
        }
        if (!c.samples.empty()) {
            EXPECT_EQ(im.decodedData(c.samples.size() + 1), c.samples);
        }
    }
}

TEST_F(PDFOpt, IndexedImagesBecomeTheirBase) {
    PdfBuilder b;
    std::string indices(200 * 100, '\0');
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<char>((i / 7) % 4);
    const std::string table = "<FF000000FF000000FFFFFFFF>";
    const int image = b.addStream(imageEntries(200, 100, "[/Indexed /DeviceRGB 3 " + table + "]",
                                               "/Decode [0 255]"),
                                  indices);
    b.addPage("<< /XObject << /Im0 " + ref(image) + " >> >>", "q 75 0 0 37.5 0 0 cm /Im0 Do Q");
    ASSERT_EQ(optimize(b.build(), false, true, false), PDFImageParser::kDone);
    auto document = output();
    const pdflib::Object im = outputImage(*document);
    EXPECT_EQ(im.get("ColorSpace").nameValue(), "DeviceRGB");
    EXPECT_FALSE(im.hasKey("Decode"));
    EXPECT_EQ(im.get("Width").integerValue(), 100);
    EXPECT_EQ(im.get("Height").integerValue(), 50);
}

// Pictures are decoded and shrunk band by band, a JPEG at a fraction of its size when its target
// is that small. What comes out is the whole picture's area average: as the whole-picture resize
// makes it, and as Pillow's box filter does where the factors are whole numbers (a JPEG within
// the loss of its re-encoding).
TEST_F(PDFOpt, PicturesShrinkBandByBandToTheAverageOfTheWholePicture) {
    struct Case {
        const char* what;
        int width, height;
        const char* space;
        const char* mode; // Pillow's
        int components;
        const char* shown; // the placement's scale in points, at 96 pixels per inch
        int targetWidth, targetHeight;
        bool jpeg;
    } cases[] = {
        {"RGB to a quarter", 800, 600, "/DeviceRGB", "RGB", 3, "150 0 0 112.5", 200, 150, false},
        {"CMYK, one axis whole", 300, 240, "/DeviceCMYK", "CMYK", 4, "225 0 0 60", 300, 80, false},
        {"gray by an odd factor", 777, 555, "/DeviceGray", "L", 1, "100 0 0 75", 133, 100, false},
        {"JPEG through an eighth", 1600, 1200, "/DeviceRGB", "RGB", 3, "112.5 0 0 84", 150, 112, true},
        {"JPEG through a half", 640, 480, "/DeviceGray", "L", 1, "180 0 0 135", 240, 180, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Flate pictures have sharp steps; JPEG ones are smooth, as photographs are.
        const std::string samples = photo(c.width, c.height, c.components);
        trmtest::writeFile(dir / "samples.raw", samples);
        const std::string script =
            "from PIL import Image\nimport sys\nw, h, mode, tw, th = " + std::to_string(c.width) + ", " +
            std::to_string(c.height) + ", '" + c.mode + "', " + std::to_string(c.targetWidth) + ", " +
            std::to_string(c.targetHeight) + "\n" +
            (c.jpeg ? "g = Image.radial_gradient('L').resize((w, h))\n"
                      "im = Image.merge('RGB', (g, g.rotate(90), g.transpose(Image.Transpose.FLIP_LEFT_RIGHT)))\n"
                      "im = Image.blend(im, Image.effect_noise((w, h), 20).convert('RGB'), 0.1).convert(mode)\n"
                      "im.save(sys.argv[2], 'JPEG', quality=92)\nim = Image.open(sys.argv[2])\n"
                    : "im = Image.frombytes(mode, (w, h), open(sys.argv[1], 'rb').read())\n") +
            "open(sys.argv[3], 'wb').write(im.resize((tw, th), Image.Resampling.BOX).tobytes())\n";
        const trmtest::CommandResult r =
            trmtest::run({trmtest::python(), "-c", script, (dir / "samples.raw").string(),
                          (dir / "picture.jpg").string(), (dir / "oracle.raw").string()});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        PdfBuilder b;
        const int image = c.jpeg ? b.addStream(imageEntries(c.width, c.height, c.space, "/Filter /DCTDecode"),
                                               trmtest::readFile(dir / "picture.jpg"))
                                 : b.addStream(imageEntries(c.width, c.height, c.space, "/Filter /FlateDecode"),
                                               trmtest::deflated(samples));
        b.addPage("<< /XObject << /Im0 " + ref(image) + " >> >>", "q " + std::string(c.shown) + " 0 0 cm /Im0 Do Q");
        ASSERT_EQ(optimize(b.build(), false, true, false), PDFImageParser::kDone);

        auto document = output();
        const pdflib::Object im = outputImage(*document);
        ASSERT_EQ(im.get("Width").integerValue(), c.targetWidth);
        ASSERT_EQ(im.get("Height").integerValue(), c.targetHeight);
        if (!c.jpeg) {
            const std::string shrunk = im.decodedData(1 << 24);
            // The whole-picture resize of the original samples, byte for byte.
            imaging::Image whole = imaging::Image::allocate(c.targetWidth, c.targetHeight, c.components);
            const imaging::ConstView source{reinterpret_cast<const std::uint8_t*>(samples.data()),
                                            c.width * c.components, c.width, c.height, c.components};
            ASSERT_EQ(imaging::resizeSuper(source, whole.view(), FastImage::computeScaleFactor(c.targetWidth, c.width),
                                           FastImage::computeScaleFactor(c.targetHeight, c.height)),
                      imaging::Status::ok);
            std::string rows;
            for (int y = 0; y < c.targetHeight; ++y)
                rows.append(reinterpret_cast<const char*>(whole.row(y)),
                            static_cast<std::size_t>(c.targetWidth) * c.components);
            EXPECT_EQ(shrunk, rows);
            if (c.width % c.targetWidth == 0 && c.height % c.targetHeight == 0) {
                const std::string oracle = trmtest::readFile(dir / "oracle.raw");
                ASSERT_EQ(shrunk.size(), oracle.size());
                for (std::size_t i = 0; i < oracle.size(); ++i)
                    ASSERT_LE(std::abs(static_cast<unsigned char>(shrunk[i]) - static_cast<unsigned char>(oracle[i])), 1)
                        << i;
            }
            continue;
        }
        trmtest::writeFile(dir / "out.jpg", im.storedData(1 << 24));
        const std::string shrunk = trmtest::run({trmtest::python(), "-c",
                                                 "from PIL import Image\nimport sys\n"
                                                 "sys.stdout.buffer.write(Image.open(sys.argv[1]).tobytes())",
                                                 (dir / "out.jpg").string()})
                                       .output;
        const std::string oracle = trmtest::readFile(dir / "oracle.raw");
        ASSERT_EQ(shrunk.size(), oracle.size());
        double squares = 0;
        for (std::size_t i = 0; i < oracle.size(); ++i) {
            const int d = static_cast<unsigned char>(shrunk[i]) - static_cast<unsigned char>(oracle[i]);
            squares += d * d;
        }
        const double psnr = 10 * std::log10(255.0 * 255.0 * static_cast<double>(oracle.size()) / std::max(squares, 1.0));
        EXPECT_GT(psnr, 33.0) << "re-encoding this grain as JPEG alone costs about 34 dB";
    }
}

// Sizes that a few bytes of data cannot fill: a file of a few hundred bytes must not cost
// gigabytes. Such pictures stay as they are, and nothing of their stated size is allocated.
TEST_F(PDFOpt, PicturesTheirDataCannotFillAreLeftAsTheyAre) {
    const std::string data = trmtest::deflated(std::string(8, '\0'));
    struct Case {
        const char* what;
        long long width, height;
        const char* colourSpace;
        const char* filter;
    } cases[] = {
        // In the order of what they cost before, since the peak only rises.
        {"raw samples short of their size", 2000, 2000, "/DeviceGray", ""},
        {"gray, 2^31 by 1", 2147483648LL, 1, "/DeviceGray", "/Filter /FlateDecode"},
        {"CMYK, 2^32 + 1 by 65537", 4294967297LL, 65537, "/DeviceCMYK", "/Filter /FlateDecode"},
    };
    const auto peakKB = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    };
    for (const Case& c : cases) {
        PdfBuilder b;
        const int image = b.addStream("/Type /XObject /Subtype /Image /Width " + std::to_string(c.width) +
                                          " /Height " + std::to_string(c.height) + " /ColorSpace " + c.colourSpace +
                                          " /BitsPerComponent 8 " + c.filter,
                                      data);
        b.addPage("<< /XObject << /Im0 " + ref(image) + " >> >>", "q 200 0 0 200 0 0 cm /Im0 Do Q");
        const long before = peakKB();
        ASSERT_EQ(optimize(b.build()), PDFImageParser::kDone) << c.what;
        EXPECT_LT(peakKB() - before, 64 * 1024) << c.what << ": peak memory grew by that many KB";
        auto document = output();
        const pdflib::Object picture = outputImage(*document);
        EXPECT_EQ(picture.get("Width").integerValue(), c.width) << c.what;
        EXPECT_EQ(picture.get("Height").integerValue(), c.height) << c.what;
        if (c.filter[0]) { // the save compresses unfiltered data
            EXPECT_EQ(picture.storedLength(), static_cast<std::int64_t>(data.size())) << c.what;
        }
    }
    // Beside a picture of the same decoded length, whose samples the finder compares with it.
    PdfBuilder pair;
    const int unfilled = pair.addStream(imageEntries(300, 300, "/DeviceGray", "/Filter /FlateDecode"), data);
    const int whole = pair.addStream(imageEntries(300, 300, "/DeviceGray", "/Filter /FlateDecode"),
                                     trmtest::deflated(noise(300 * 300)));
    pair.addPage("<< /XObject << /Im0 " + ref(unfilled) + " /Im1 " + ref(whole) + " >> >>",
                 "q 20 0 0 20 0 0 cm /Im0 Do /Im1 Do Q");
    ASSERT_EQ(optimize(pair.build()), PDFImageParser::kDone);
    auto document = output();
    EXPECT_EQ(outputImage(*document).storedLength(), static_cast<std::int64_t>(data.size()));
}

// Many pages sharing one content stream: the input is parsed once, the pages' equal values are
// held once, and each walk holds a page's state only while the page is walked, so the peak grows
// by little more than the parsed pages (about 2.2 KB each; 3.2 KB with every page's values its
// own, 5.9 KB with the input parsed twice).
TEST_F(PDFOpt, ManyPagesCostLittleEach) {
    constexpr int kPages = 10000;
    PdfBuilder b;
    const int content = b.addStream("", "0 0 m 100 100 l S");
    // The tree comes first and names the pages that follow it.
    std::string kids;
    for (int i = 0; i < kPages; ++i)
        kids += ref(content + 2 + i) + " ";
    const int tree = b.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>");
    for (int i = 0; i < kPages; ++i)
        b.add("<< /Type /Page /Parent " + ref(tree) + " /MediaBox [0 0 612 792] /Resources << >> /Contents " +
              ref(content) + " >>");
    b.setPageTree(tree);
    trmtest::writeFile(dir / "in.pdf", b.build());
    [[maybe_unused]] const auto microseconds = [](const timeval& t) {
        return t.tv_sec * 1000000L + t.tv_usec;
    };
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    [[maybe_unused]] const long before = usage.ru_maxrss;
    [[maybe_unused]] const long systemBefore = microseconds(usage.ru_stime);
    opt = std::make_unique<QVPDFOpt>(wide(dir / "in.pdf"), wide(dir / "out.pdf"), wide(dir / "temp.pdf"), callback,
                                     false);
    ASSERT_EQ(opt->optimize(7, 96, true, true, true, true, true, u""), PDFImageParser::kDone);
#ifndef __SANITIZE_ADDRESS__
    // (The address sanitizer keeps freed memory in quarantine, so the figures mean nothing there.)
    getrusage(RUSAGE_SELF, &usage);
    EXPECT_LT((usage.ru_maxrss - before) * 1024 / kPages, 2600) << "bytes of peak memory per page";
    // Reading the file's objects makes no system call each (qpdf's own file source made about 40
    // a page: 75 to 96 microseconds of system time a page here, against 5 to 9 with reads of whole
    // blocks).
    EXPECT_LT((microseconds(usage.ru_stime) - systemBefore) / kPages, 25)
        << "microseconds of system time per page";
#endif
    EXPECT_EQ(output()->pageCount(), kPages);
}

TEST_F(PDFOpt, PrivateDataAndPlacedContent) {
    PdfBuilder b;
    const int props = b.add("<< /Private (layout data) >>");
    b.addPage("<< /Properties << /P0 " + ref(props) + " >> >>", "/PlacedPDF /P0 BDC 0 0 m 5 5 l S EMC",
              "/PieceInfo << /App << /Private 1 >> >>");
    ASSERT_EQ(optimize(b.build("/PieceInfo << /App << /Private 2 >> >>")), PDFImageParser::kDone);
    EXPECT_TRUE(opt->hasHiddenContent());
    EXPECT_TRUE(opt->hiddenContentRemoved());
    {
        auto document = output();
        EXPECT_FALSE(document->catalog().hasKey("PieceInfo"));
        EXPECT_FALSE(document->page(0).dictionary().hasKey("PieceInfo"));
    }
    // The output holds nothing hidden any more.
    std::filesystem::copy_file(dir / "out.pdf", dir / "again.pdf");
    QVPDFOpt again(wide(dir / "again.pdf"), wide(dir / "out2.pdf"), wide(dir / "t.pdf"), callback, false);
    ASSERT_EQ(again.optimize(7, 96, true, true, true, true, false, u""), PDFImageParser::kDone);
    EXPECT_FALSE(again.hasHiddenContent());

    // Only the catalog's entry: found even though removed, and nothing counts as placed content.
    PdfBuilder c;
    c.addPage("<< >>", "0 0 m 5 5 l S");
    ASSERT_EQ(optimize(c.build("/PieceInfo << /App << /Private 2 >> >>")), PDFImageParser::kDone);
    EXPECT_TRUE(opt->hasHiddenContent());
    EXPECT_FALSE(opt->hiddenContentRemoved());
}

TEST_F(PDFOpt, DeeplyNestedMarkedContentIsWalkedWithoutRunningOutOfStack) {
    // Deeper than the stack of a recursive walk allows, with the picture at the bottom.
    constexpr int kDepth = 100000;
    std::string content;
    for (int i = 0; i < kDepth; ++i)
        content += "/Span BMC\n";
    content += "q 100 0 0 75 0 0 cm /Im0 Do Q\n";
    for (int i = 0; i < kDepth; ++i)
        content += "EMC\n";
    PdfBuilder b;
    const int image = b.addStream(imageEntries(400, 300, "/DeviceGray"), noise(400 * 300));
    b.addPage("<< /XObject << /Im0 " + ref(image) + " >> >>", content);
    ASSERT_EQ(optimize(b.build()), PDFImageParser::kDone);
    auto document = output();
    EXPECT_EQ(outputImage(*document).get("Width").integerValue(), 133);
    EXPECT_EQ(trmtest::run({"qpdf", "--check", (dir / "out.pdf").string()}).exitCode, 0);
}

// A file that claims to be linearised (its first object is a linearisation dictionary of its
// length), with a chain of outline items.
std::string linearizedWithOutline(int items) {
    std::string pdf;
    for (std::size_t length = 0; pdf.empty() || pdf.size() != length;) {
        length = pdf.size();
        PdfBuilder b("1.7");
        b.add("<< /Linearized 1 /L " + std::to_string(length) + " >>");
        const int first = b.add("<< /Type /Outlines /First 3 0 R /Last " + ref(2 + items) + " /Count " +
                                std::to_string(items) + " >>") + 1;
        for (int i = 0; i < items; ++i)
            b.add("<< /Title (Chapter) /Parent 2 0 R" + (i + 1 < items ? " /Next " + ref(first + i + 1) : "") + " >>");
        b.addPage("<< >>", "0 0 m 10 10 l S");
        pdf = b.build("/Outlines 2 0 R");
    }
    return pdf;
}

TEST_F(PDFOpt, PageTreesAndOutlineChainsDeeperThanTheStackEndInAnAnswer) {
    PdfBuilder deepTree;
    int node = deepTree.add("<< /Type /Page /MediaBox [0 0 612 792] /Contents " +
                            ref(deepTree.addStream("", "0 0 m 10 10 l S")) + " >>");
    for (int i = 0; i < 50000; ++i)
        node = deepTree.add("<< /Type /Pages /Kids [" + ref(node) + "] /Count 1 >>");
    deepTree.setPageTree(node);
    EXPECT_EQ(optimize(deepTree.build()), PDFImageParser::kCannotOpen);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.pdf"));

    // Linearising follows the chain one call deeper per item.
    ASSERT_EQ(optimize(linearizedWithOutline(40000)), PDFImageParser::kDone);
    EXPECT_TRUE(output()->isLinearized());
}

TEST_F(PDFOpt, WhatCannotBeReadIsRefusedNeverWrittenAsNull) {
    // Nested deeper than qpdf parses: the whole object reads as null.
    const std::string nested = " /Nest " + std::string(100000, '[') + std::string(100000, ']');
    const std::string line = "0 0 m 10 10 l S";
    const std::string image = imageEntries(2, 2, "/DeviceGray");
    const std::string font = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica";
    const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /Im1 ";
    struct Case {
        const char* what;
        std::function<void(PdfBuilder&)> page;
        bool refused;
    } cases[] = {
        {"page", [&](PdfBuilder& b) { b.addPage("<< >>", line, nested); }, true},
        {"content stream", [&](PdfBuilder& b) { b.addPage("<< >>", line, "", nested); }, true},
        {"picture", [&](PdfBuilder& b) {
             b.addPage("<< /XObject << /Im0 " + ref(b.addStream(image + nested, "abcd")) + " >> >>", "/Im0 Do");
         }, true},
        {"font", [&](PdfBuilder& b) {
             b.addPage("<< /Font << /F1 " + ref(b.add(font + nested + " >>")) + " >> >>", "BT /F1 9 Tf (x) Tj ET");
         }, true},
        {"picture of a form", [&](PdfBuilder& b) {
             const int picture = b.addStream(image + nested, "abcd");
             b.addPage("<< /XObject << /F " + ref(b.addStream(form + ref(picture) + " >> >>", "/Im1 Do")) + " >> >>",
                       "/F Do");
         }, true},
        // Nothing is lost where the file itself says null.
        {"object not in the file", [&](PdfBuilder& b) { b.addPage("<< /XObject << /Im0 99 0 R >> >>", "/Im0 Do"); },
         false},
        {"object written as null", [&](PdfBuilder& b) {
             b.addPage("<< /Font << /F1 " + ref(b.add("null")) + " >> >>", "BT /F1 9 Tf (x) Tj ET");
         }, false},
    };
    for (const Case& c : cases) {
        PdfBuilder b;
        c.page(b);
        const std::string pdf = b.build();
        std::filesystem::remove(dir / "out.pdf");
        EXPECT_EQ(optimize(pdf), c.refused ? PDFImageParser::kLibraryError : PDFImageParser::kDone) << c.what;
        EXPECT_EQ(std::filesystem::exists(dir / "out.pdf"), !c.refused) << c.what;
        if (!c.refused)
            continue;
        int code = 0;
        char text[256] = {};
        opt->exception(code, text);
        EXPECT_EQ(code, pdflib::kErrorDamaged) << c.what;
        EXPECT_NE(std::string(text).find("page 1 cannot be read"), std::string::npos) << c.what << ": " << text;
        // Any other save (the tag's) refuses the page too, rather than write it as null.
        EXPECT_THROW(pdflib::Document::open(wide(dir / "in.pdf"))->save(wide(dir / "saved.pdf"), {}), pdflib::Error)
            << c.what;
    }
}

TEST_F(PDFOpt, CancellingStopsWithoutSaving) {
    PdfBuilder withImage;
    const int image = withImage.addStream(imageEntries(64, 64, "/DeviceGray"), noise(64 * 64));
    withImage.addPage("<< /XObject << /Im0 " + ref(image) + " >> >>", "q 10 0 0 10 0 0 cm /Im0 Do Q");
    // No image to report progress at: the walks still ask.
    PdfBuilder withoutImages;
    for (int page = 0; page < 3; ++page)
        withoutImages.addPage("<< >>", "0 0 m 10 10 l S");
    for (PdfBuilder* b : {&withImage, &withoutImages}) {
        progress.calls = 0;
        progress.cancelAt = 1;
        EXPECT_EQ(optimize(b->build()), PDFImageParser::kCancelled);
        EXPECT_FALSE(std::filesystem::exists(dir / "out.pdf"));
    }
}

TEST_F(PDFOpt, DamageOutsideThePagesIsSavedAndAMissingPageTreeIsRefused) {
    struct Case {
        const char* what;
        std::string metadata; // a stream object's entries and data, "" for none
        std::string catalog;  // /Metadata entry when there is no stream
        bool pageTreeMissing;
    } cases[] = {
        {"metadata stream that does not inflate", "/Type /Metadata /Subtype /XML /Filter /FlateDecode", "", false},
        {"metadata pointing at no object", "", "/Metadata 99 0 R", false},
        {"catalog pointing at no page tree", "", "", true},
    };
    for (const Case& c : cases) {
        PdfBuilder b;
        std::string catalog = c.catalog;
        if (!c.metadata.empty())
            catalog = "/Metadata " + ref(b.addStream(c.metadata, "not deflated <x:xmpmeta/>"));
        b.addPage("<< >>", "0 0 m 10 10 l S");
        std::string pdf = b.build(catalog);
        if (c.pageTreeMissing) {
            // The page tree is object 1; same length, so the cross-reference table stays right.
            const std::size_t at = pdf.find("/Pages 1 0 R");
            ASSERT_NE(at, std::string::npos);
            pdf.replace(at, 8, "/Pages 9");
        }
        const PDFImageParser::QVPDFResult result = optimize(pdf);
        if (c.pageTreeMissing) {
            // A damaged file, not a disk that refused the copy: written, it would lose every page.
            EXPECT_EQ(result, PDFImageParser::kCannotOpen) << c.what;
            EXPECT_FALSE(std::filesystem::exists(dir / "out.pdf")) << c.what;
            continue;
        }
        ASSERT_EQ(result, PDFImageParser::kDone) << c.what;
        EXPECT_EQ(output()->pageCount(), 1) << c.what;
        // 3: checked with warnings, as the input is (the damaged stream is kept as it was).
        const int checked = trmtest::run({"qpdf", "--check", (dir / "out.pdf").string()}).exitCode;
        EXPECT_TRUE(checked == 0 || checked == 3) << c.what;
        std::filesystem::remove(dir / "out.pdf");
    }
}

} // namespace

namespace {

TEST_F(PDFOpt, FontSubsettingKeepsTheSmallerSave) {
    const char* const fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(fontFile))
        GTEST_SKIP() << fontFile << " is not installed (fonts-dejavu-core)";
    const std::string font = trmtest::readFile(fontFile);
    PdfBuilder withFont;
    const int file = withFont.addStream("/Length1 " + std::to_string(font.size()), font);
    const int descriptor = withFont.add("<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [0 0 "
                                        "1000 1000] /ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 "
                                        "/StemV 80 /FontFile2 " + ref(file) + " >>");
    const int simple = withFont.add("<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /Encoding "
                                    "/WinAnsiEncoding /FontDescriptor " + ref(descriptor) + " >>");
    withFont.addPage("<< /Font << /F1 " + ref(simple) + " >> >>", "BT /F1 20 Tf 10 10 Td (Subset) Tj ET");
    PdfBuilder plain;
    plain.addPage("<< >>", "0 0 m 10 10 l S");

    for (const std::string& pdf : {withFont.build(), plain.build()}) {
        std::uintmax_t sizes[2] = {};
        for (bool subset : {false, true}) {
            trmtest::writeFile(dir / "in.pdf", pdf);
            QVPDFOpt opt(wide(dir / "in.pdf"), wide(dir / "out.pdf"), wide(dir / "temp.pdf"), callback, false);
            ASSERT_EQ(opt.optimize(7, 96, true, true, true, true, subset, u""), PDFImageParser::kDone);
            sizes[subset] = std::filesystem::file_size(dir / "out.pdf");
        }
        if (pdf.size() > font.size()) {
            EXPECT_LT(sizes[1] * 10, sizes[0]);
        } else {
            // Two saves of the same size: the output is the second one's copy.
            EXPECT_EQ(sizes[1], sizes[0]);
            EXPECT_EQ(trmtest::readFile(dir / "out.pdf"), trmtest::readFile(dir / "temp.pdf"));
        }
        EXPECT_EQ(trmtest::run({"qpdf", "--check", (dir / "out.pdf").string()}).exitCode, 0);
    }
}

} // namespace
