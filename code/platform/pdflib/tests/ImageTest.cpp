/*
 * Checks how images are read out of PDF files: their attributes, colour spaces and decoded
 * samples. A test builds a small PDF with PdfBuilder, where addStream hands back an object number
 * that ref() turns into a reference for the page's resources. The fixture's imagesOf writes that
 * PDF to a temporary folder, opens it and returns the images in drawing order, so images[i]
 * belongs to the i-th Do. Samples are held against hand-worked values or against decoders outside
 * the library, Pillow run through Python and pdfimages, so some tests need those tools installed.
 * Refused sample data is recognised by the code of the pdflib::Error it throws.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include <zlib.h>

#include "FaxData.h"
#include "HostilePictures.h"
#include "PdfBuilder.h"
#include "TestSupport.h"
#include "platform/jpegscans/ScanLimit.h"
#include "platform/os/Files.h"
#include "platform/pdflib/ColorSpace.h"
#include "platform/pdflib/Document.h"
#include "platform/pdflib/Error.h"
#include "platform/pdflib/Page.h"
#include "platform/pdflib/PageContent.h"

namespace {

namespace fs = std::filesystem;
using pdflib::Image;
using trmtest::PdfBuilder;
using trmtest::ref;

std::u16string wide(const fs::path& p) {
    return os::fromNativePath(p.string());
}

// The standard fixes mt19937's output, so one seed gives the same bytes on every run and a failure
// can be repeated. Only the low 8 bits of each number are kept.
std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(rng());
    return s;
}

// A JPEG of random-ish smooth pixels made by Pillow, and Pillow's own decoding of it.
struct Jpeg {
    // pixels is what Pillow's tobytes() gives: rows from the top without padding, one byte per
    // component, the components of a pixel side by side.
    std::string file, pixels;
};
// Leaves <mode>.jpg and <mode>.raw in dir, so a second call with the same mode replaces the first
// pair. JpegDecodesAtAReducedSize relies on RGB.jpg still being there afterwards.
Jpeg pillowJpeg(const char* mode, int width, int height, const fs::path& dir) {
    const fs::path jpg = dir / (std::string(mode) + ".jpg"), raw = dir / (std::string(mode) + ".raw");
    // The pixels are read back from the saved JPEG, not taken from the image before saving, so
    // they already contain the loss of the compression and can be compared byte for byte.
    const std::string script = "from PIL import Image\n"
                               "im = Image.linear_gradient('L').resize((" +
                               std::to_string(width) + "," + std::to_string(height) + ")).convert('" + mode +
                               "')\n"
                               "im.save('" +
                               jpg.string() +
                               "', quality=90)\n"
                               "open('" +
                               raw.string() + "', 'wb').write(Image.open('" + jpg.string() +
                               "').tobytes())\n";
    const trmtest::CommandResult r = trmtest::run({trmtest::python(), "-c", script});
    // EXPECT, not ASSERT: the ASSERT macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return {trmtest::readFile(jpg), trmtest::readFile(raw)};
}

// The samples of a PNM file that pdfimages wrote: PBM bits as they are, and PPM pixels of a gray
// image (pdfimages writes those too) reduced to one byte each.
std::string pnmSamples(const std::string& pnm) {
    std::istringstream in(pnm);
    std::string magic;
    int width = 0, height = 0, max = 1;
    in >> magic >> width >> height;
    // A P4 header ends after the height; the other kinds have a maximum sample value as well,
    // which is read only to get past it.
    if (magic != "P4")
        in >> max;
    // Exactly one whitespace byte parts the header from the samples. Skipping more would swallow
    // samples that happen to have the value of a space or a newline.
    in.get();
    // The text returned for a broken header equals no expected samples, so the caller's comparison
    // fails and shows the reason.
    if (!in)
        return "(not a PNM file)";
    const std::string samples = pnm.substr(static_cast<std::size_t>(in.tellg()));
    if (magic != "P6")
        return samples;
    std::string gray;
    // The three bytes of a gray pixel are equal, so the first stands for all: a 7 x 5 image has
    // 105 sample bytes here and gives 35.
    for (std::size_t i = 0; i < samples.size(); i += 3)
        gray += samples[i];
    return gray;
}

// total zero bytes as one zlib stream, made piece by piece.
std::string deflatedZeros(std::size_t total) {
    // Feeding the zeros in pieces of 1 MiB keeps memory small: for 2^29 + 4096 bytes the same
    // block is handed over 512 times, then 4096 bytes of it once more. A total of 0 skips the
    // first loop and still gives a complete, empty stream.
    z_stream z{};
    deflateInit2(&z, 1, Z_DEFLATED, 15, 9, Z_RLE);
    const std::string zeros(1 << 20, '\0');
    std::string out;
    char buffer[1 << 16];
    // left counts what has not been handed to zlib yet, avail_in what zlib has not consumed yet.
    // Both must reach 0 before the stream may be finished, or the tail of the input would be lost.
    for (std::size_t left = total; left > 0 || z.avail_in > 0;) {
        if (z.avail_in == 0) {
            const std::size_t n = std::min(left, zeros.size());
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
            z.avail_in = static_cast<uInt>(n);
            left -= n;
        }
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        deflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    int status = Z_OK;
    // One call may fill the buffer before everything pending is out, so Z_FINISH is repeated until
    // zlib reports the end of the stream.
    while (status != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        status = deflate(&z, Z_FINISH);
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    deflateEnd(&z);
    return out;
}

// Owns the folder, the document and the page content that a test's images come from, so they are
// still there when the test decodes samples after imagesOf has returned.
class PdfImage : public ::testing::Test {
protected:
    // Adds the page itself, so the image streams must be in b already for the resources to refer
    // to them. The content may draw nothing but images, as image() is called on each page object.
    // Meant for one call per test: another would replace the document and page behind the images
    // returned before. The file stays in dir as i.pdf, which SamplesAgreeWithAnIndependentReader
    // hands to pdfimages.
    std::vector<Image> imagesOf(PdfBuilder& b, const std::string& resources, const std::string& content) {
        b.addPage(resources, content);
        trmtest::writeFile(dir / "i.pdf", b.build());
        document = pdflib::Document::open(wide(dir / "i.pdf"));
        page = document->page(0).content();
        std::vector<Image> images;
        for (std::size_t i = 0; i < page->content().size(); ++i)
            images.push_back(page->content().at(i).image());
        return images;
    }

    // Members are destroyed in reverse order: the page content goes before its document, and both
    // before the folder that holds the file.
    trmtest::TempDir dir;
    std::unique_ptr<pdflib::Document> document;
    std::unique_ptr<pdflib::PageContent> page;
};

// Everything but the last step is worked out from the dictionaries alone: the streams hold the
// single byte "x", far too little for most of the sizes stated.
TEST_F(PdfImage, AttributesAndDecodedLengths) {
    struct Row {
        const char* entries;
        // Without kImageExternal, which the loop below adds to each row because these images are
        // all XObjects drawn with Do.
        unsigned flags;
        int bits;
        const char* family;
        int components;
        // Height times the bytes of a row, each row rounded up to whole bytes. 9 pixels of 1 bit
        // need 2 bytes, so 3 rows give 6; 3 pixels of 4 bits are 12 bits, so 2 bytes. It is 0
        // where no size can be worked out: 3 bits per component, or no colour space. The last row
        // has 2 components of 2 bytes, 4 bytes a pixel, and so 2^50 bytes, which needs the 64-bit
        // type.
        std::uint64_t length;
    } rows[] = {
        {"/Width 3 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8", 0, 8, "DeviceGray", 1, 6},
        {"/Width 3 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8", 0, 8, "DeviceRGB", 3, 18},
        {"/Width 2 /Height 2 /ColorSpace /DeviceCMYK /BitsPerComponent 16", 0, 16, "DeviceCMYK", 4, 32},
        {"/Width 9 /Height 3 /ColorSpace /DeviceGray /BitsPerComponent 1", 0, 1, "DeviceGray", 1, 6},
        {"/Width 10 /Height 2 /ImageMask true /Decode [1 0]", 0xA, 1, "", 0, 4},
        {"/Width 3 /Height 1 /ColorSpace [/Indexed /DeviceRGB 1 <000000FFFFFF>] /BitsPerComponent 4", 0x10, 4,
         "Indexed", 1, 2},
        {"/Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Mask 1 0 R", 0x20, 8, "DeviceGray",
         1, 1},
        {"/Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Mask [0 0] /Interpolate true", 0x44,
         8, "DeviceGray", 1, 1},
        {"/Width 2 /Height 2 /ColorSpace [/ICCBased 1 0 R] /BitsPerComponent 8", 0, 8, "ICCBased", 3, 12},
        {"/Width 0 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8", 0, 8, "DeviceGray", 1, 0},
        {"/Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 3", 0, 3, "DeviceGray", 1, 0},
        {"/Width 2 /Height 2 /BitsPerComponent 8", 0, 8, "", 0, 0},
        {"/Width 16777216 /Height 16777216 /ColorSpace [/DeviceN [/A /B] /DeviceCMYK 1 0 R] "
         "/BitsPerComponent 16",
         0, 16, "DeviceN", 2, std::uint64_t(16777216) * 16777216 * 4},
    };
    PdfBuilder b;
    // Must be the first object added, because the rows refer to it as 1 0 R. Its /N 3 is where the
    // ICCBased row gets its 3 components from.
    b.addStream("/N 3", "an ICC profile, or a mask"); // object 1
    std::string resources = "<< /XObject << ", content;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        resources += "/I" + std::to_string(i) + " " +
                     ref(b.addStream(std::string("/Type /XObject /Subtype /Image ") + rows[i].entries, "x")) +
                     " ";
        content += "/I" + std::to_string(i) + " Do ";
    }
    const auto images = imagesOf(b, resources + ">> >>", content);
    ASSERT_EQ(images.size(), std::size(rows));
    for (std::size_t i = 0; i < images.size(); ++i) {
        const Row& r = rows[i];
        const pdflib::ImageAttributes a = images[i].attributes();
        EXPECT_EQ(a.flags, r.flags | pdflib::kImageExternal) << r.entries;
        EXPECT_EQ(a.bitsPerComponent, r.bits) << r.entries;
        EXPECT_EQ(images[i].colorSpace().family(), r.family) << r.entries;
        EXPECT_EQ(images[i].colorSpace().components(), r.components) << r.entries;
        EXPECT_EQ(images[i].decodedLength(), r.length) << r.entries;
    }
    // The last row states 2^50 bytes. Asking for its samples has to end in the limit error, not in
    // an attempt to allocate that much.
    try {
        images.back().samples();
        FAIL() << "no cap before allocating";
    } catch (const pdflib::Error& e) {
        EXPECT_EQ(e.code(), pdflib::kErrorLimit);
    }
}

// Data is decoded only as far as the stated size needs, and data that cannot fill the stated size
// through its filters is refused before anything of that size is made.
TEST_F(PdfImage, DataIsDecodedToTheStatedSizeAndMustBeAbleToFillIt) {
    const std::string gray = "/Type /XObject /Subtype /Image /ColorSpace /DeviceGray /BitsPerComponent 8 ";
    // Deflate expands at most about 1032 times. These few bytes therefore can never stand for 4000
    // x 4000 = 16 000 000 samples, which is refused as damaged, but they could stand for 100 x 100
    // = 10 000, which is accepted.
    const std::string tiny = trmtest::deflated(std::string(8, '\0'));
    // A length byte above 128 repeats the next byte 257 minus that many times: 0x81 is 129 and
    // gives 128 copies. 78 runs make 9984 bytes; the case adds 0xF1, 241, for the 16 still lacking
    // to 10 000, and 0x80 to end the data.
    std::string runs; // 78 runs of 128 bytes, 2 bytes each: near run-length's best
    for (int i = 0; i < 78; ++i)
        runs += "\x81x";
    // Unfiltered data has to be complete: 9999 bytes for 10 000 samples is damaged. Filtered data
    // that could have filled the size but ends early is accepted, and samples() still returns the
    // full decodedLength().
    struct Case {
        const char* what;
        std::string entries;
        std::string data;
        int code; // 0: the samples are read
    } cases[] = {
        // Past the cap on decoded samples, had it been inflated in full.
        {"inflates far past its size", gray + "/Width 10 /Height 10 /Filter /FlateDecode",
         deflatedZeros((std::size_t(1) << 29) + 4096), 0},
        {"a few bytes for 16 MB", gray + "/Width 4000 /Height 4000 /Filter /FlateDecode", tiny,
         pdflib::kErrorDamaged},
        {"raw data short of its size", gray + "/Width 100 /Height 100", std::string(9999, 'x'), pdflib::kErrorDamaged},
        {"run-length data that fills it", gray + "/Width 100 /Height 100 /Filter /RunLengthDecode",
         runs + "\xF1x\x80", 0},
        {"short Flate data of a size it could fill", gray + "/Width 100 /Height 100 /Filter /FlateDecode", tiny, 0},
    };
    PdfBuilder b;
    std::string resources = "<< /XObject << ", content;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        resources += "/I" + std::to_string(i) + " " + ref(b.addStream(cases[i].entries, cases[i].data)) + " ";
        content += "/I" + std::to_string(i) + " Do ";
    }
    const auto images = imagesOf(b, resources + ">> >>", content);
    ASSERT_EQ(images.size(), std::size(cases));
    for (std::size_t i = 0; i < images.size(); ++i) {
        const Case& c = cases[i];
        try {
            EXPECT_EQ(images[i].samples().size(), images[i].decodedLength()) << c.what;
            // Reached only when samples() did not throw, so a case that expects an error fails
            // here. In the handler a case that expects samples fails instead, as no error code
            // there equals its 0.
            EXPECT_EQ(c.code, 0) << c.what << ": no error";
        } catch (const pdflib::Error& e) {
            EXPECT_EQ(e.code(), c.code) << c.what << ": " << e.text();
        }
    }
}

// CS0 names its base CS1, which has to be looked up in the same resources. Its highest index is 2,
// so the table needs 3 entries of 3 bytes; 6 bytes are given and the last 3 become zeros. Loop is
// defined as itself and must end in an error instead of endless lookups.
TEST_F(PdfImage, ColourSpacesResolveNamesAndPadIndexedTables) {
    PdfBuilder b;
    b.addPage(
        "<< /ColorSpace << /CS0 [/Indexed /CS1 2 <FF0000 00FF00>] /CS1 [/CalRGB << /WhitePoint [1 1 1] >>] "
        "/Loop /Loop /N [/DeviceN [/Cyan /Spot] /DeviceCMYK 0 0 R] /Sep [/Separation /Spot /DeviceGray 0 0 "
        "R] >> >>",
        "");
    trmtest::writeFile(dir / "cs.pdf", b.build());
    document = pdflib::Document::open(wide(dir / "cs.pdf"));
    const pdflib::Object resources = document->page(0).resources();
    auto named = [&](const char* name) {
        return pdflib::ColorSpace::fromObject(pdflib::Object::name(name), resources);
    };

    const pdflib::ColorSpace indexed = named("CS0");
    EXPECT_EQ(indexed.family(), "Indexed");
    EXPECT_EQ(indexed.components(), 1);
    EXPECT_EQ(indexed.base().family(), "CalRGB");
    EXPECT_EQ(indexed.highestIndex(), 2);
    // The length is given explicitly because the table contains zero bytes, at which a plain
    // string literal would end.
    EXPECT_EQ(indexed.colorTable(), std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\x00", 9))
        << "padded to 3 entries";
    EXPECT_EQ(named("N").components(), 2);
    EXPECT_EQ(named("Sep").components(), 1);
    EXPECT_EQ(named("DeviceCMYK").components(), 4);
    EXPECT_THROW(named("Loop"), pdflib::Error);
    EXPECT_THROW(named("Missing"), pdflib::Error);
}

TEST_F(PdfImage, SamplesAgreeWithAnIndependentReader) {
    const std::string gray = randomBytes(7 * 5, 1);
    std::string bits = randomBytes(2 * 9, 2); // 9 rows of 13 pixels, 1 = black
    // A row of 13 pixels takes 2 bytes, 16 bits. The random bits in the 3 left over are cleared
    // because the decoder pads with white, which is 0 under BlackIs1, and the samples are compared
    // as whole bytes.
    for (std::size_t row = 0; row < 9; ++row)
        bits[2 * row + 1] = static_cast<char>(bits[2 * row + 1] & 0xF8); // the 3 bits past the row's end
    std::string rle; // RunLength: a literal run of 4 bytes, then 0x41 repeated 6 times
    rle += '\x03';
    rle += std::string("\x10\x20\x30\x40", 4);
    // A repeat of n bytes is written as 257 - n: 251 for 6 copies. The byte 0x03 before it
    // announced 3 + 1 = 4 literal bytes, so the data gives the 10 samples of a 5 x 2 image, and
    // 0x80 ends it.
    rle += static_cast<char>(257 - 6);
    rle += 'A';
    rle += '\x80';
    const Jpeg rgb = pillowJpeg("RGB", 24, 16, dir.path());

    PdfBuilder b;
    const int i1 = b.addStream("/Type /XObject /Subtype /Image /Width 7 /Height 5 /ColorSpace /DeviceGray "
                               "/BitsPerComponent 8 /Filter /FlateDecode",
                               trmtest::deflated(gray));
    const int i2 = b.addStream(
        "/Type /XObject /Subtype /Image /Width 13 /Height 9 /ColorSpace /DeviceGray "
        "/BitsPerComponent 1 /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 13 /BlackIs1 true >>",
        trmtest::group4(bits, 13, 9, dir / "g4.tif"));
    const int i3 = b.addStream("/Type /XObject /Subtype /Image /Width 5 /Height 2 /ColorSpace /DeviceGray "
                               "/BitsPerComponent 8 /Filter /RunLengthDecode",
                               rle);
    // Filters are undone in the order listed, so the JPEG file is the inner layer and gets
    // deflated last.
    const int i4 = b.addStream("/Type /XObject /Subtype /Image /Width 24 /Height 16 /ColorSpace /DeviceRGB "
                               "/BitsPerComponent 8 /Filter [/FlateDecode /DCTDecode]",
                               trmtest::deflated(rgb.file));
    // The same fax data as /B but without BlackIs1, so the two images must come out as each
    // other's inverse.
    const int i5 =
        b.addStream("/Type /XObject /Subtype /Image /Width 13 /Height 9 /ColorSpace /DeviceGray "
                    "/BitsPerComponent 1 /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 13 >>",
                    trmtest::group4(bits, 13, 9, dir / "g4.tif"));
    const auto images = imagesOf(b,
                                 "<< /XObject << /A " + ref(i1) + " /B " + ref(i2) + " /C " + ref(i3) +
                                     " /D " + ref(i4) + " /E " + ref(i5) + " >> >>",
                                 "/A Do /B Do /C Do /D Do /E Do");
    ASSERT_EQ(images.size(), 5u);
    EXPECT_EQ(images[0].samples(), gray);
    EXPECT_EQ(images[1].samples(), bits) << "BlackIs1: black stays 1";
    EXPECT_EQ(images[2].samples(), std::string("\x10\x20\x30\x40"
                                               "AAAAAA",
                                               10));
    EXPECT_EQ(images[3].samples(), rgb.pixels) << "Pillow decodes the same JPEG through the same library";
    std::string inverted = bits;
    for (char& c : inverted)
        c = static_cast<char>(~c); // the padding too: the decoder leaves it white
    EXPECT_EQ(images[4].samples(), inverted) << "without BlackIs1, black is 0";

    // Poppler's decoders, image by image, in page order.
    const trmtest::CommandResult r =
        trmtest::run({"pdfimages", (dir / "i.pdf").string(), (dir / "p").string()});
    // pdfimages numbers its files from 000 in page order, so p-000 is /A and p-004 is /E.
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(pnmSamples(trmtest::readFile(dir / "p-000.ppm")), gray);
    // PBM's 1 is black, the decoded DeviceGray's 1 white: the bits are each other's inverse.
    auto significant = [](std::string rows) {
        // Clears the padding bits of each row, which are not pixels and may be filled differently
        // by the two programs.
        for (std::size_t row = 0; row < 9; ++row)
            rows[2 * row + 1] = static_cast<char>(rows[2 * row + 1] & 0xF8);
        return rows;
    };
    // /B decodes black fax pixels to 1, which DeviceGray shows as white, so its PBM holds the
    // inverse of bits. /E decodes them to 0, and its PBM gives bits itself, whose padding is
    // already clear.
    EXPECT_EQ(significant(pnmSamples(trmtest::readFile(dir / "p-001.pbm"))), significant(inverted));
    EXPECT_EQ(pnmSamples(trmtest::readFile(dir / "p-002.ppm")), images[2].samples());
    EXPECT_EQ(significant(pnmSamples(trmtest::readFile(dir / "p-004.pbm"))), bits);
}

TEST_F(PdfImage, JpegColourModelsAndFiltersThatAreNotDecoded) {
    const Jpeg cmyk = pillowJpeg("CMYK", 8, 8, dir.path());
    const Jpeg gray = pillowJpeg("L", 8, 8, dir.path());
    // A raw JPEG 2000 codestream's SIZ: 20 x 10 pixels, 3 components of 8 bits.
    std::string jpx("\xFF\x4F\xFF\x51\x00\x2F\x00\x00", 8);
    // The fields are big-endian 32-bit numbers: 20 becomes 00 00 00 14. They are the image size
    // and offset, then the tile size and offset, so one tile covers the image.
    for (std::uint32_t v : {20u, 10u, 0u, 0u, 20u, 10u, 0u, 0u})
        jpx += std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    // Component count 3, then three bytes for each: the depth less one, 7 for 8 bits, and the two
    // sampling steps of 1. The segment's stated length 0x2F, 47, covers these 11 bytes, the 32
    // before them and the 4 of length and capabilities.
    jpx += std::string("\x00\x03\x07\x01\x01\x07\x01\x01\x07\x01\x01", 11);

    PdfBuilder b;
    const int i1 = b.addStream("/Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceCMYK "
                               "/BitsPerComponent 8 /Filter /DCTDecode /Decode [1 0 1 0 1 0 1 0]",
                               cmyk.file);
    const int i2 = b.addStream("/Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceGray "
                               "/BitsPerComponent 8 /Filter /DCTDecode",
                               gray.file);
    // States neither a colour space nor a depth, so both must be found in the codestream header:
    // 20 x 10 x 3 = 600 bytes.
    const int i3 = b.addStream("/Type /XObject /Subtype /Image /Width 20 /Height 10 /Filter /JPXDecode", jpx);
    const int i4 = b.addStream("/Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceGray "
                               "/BitsPerComponent 1 /Filter /JBIG2Decode",
                               "x");
    const int i5 = b.addStream("/Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceGray "
                               "/BitsPerComponent 8 /Filter /FlateDecode",
                               "not deflated at all");
    const auto images = imagesOf(b,
                                 "<< /XObject << /A " + ref(i1) + " /B " + ref(i2) + " /C " + ref(i3) +
                                     " /D " + ref(i4) + " /E " + ref(i5) + " >> >>",
                                 "/A Do /B Do /C Do /D Do /E Do");
    // Adobe CMYK JPEGs store inverted values; the filter gives them as stored (the image's
    // /Decode turns them round), where Pillow turns them round itself.
    const std::string samples = images[0].samples();
    ASSERT_EQ(samples.size(), cmyk.pixels.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(static_cast<unsigned char>(samples[i]), 255 - static_cast<unsigned char>(cmyk.pixels[i]))
            << i;
    EXPECT_EQ(images[1].samples(), gray.pixels);

    EXPECT_EQ(images[2].colorSpace().family(), "DeviceRGB") << "from the codestream";
    EXPECT_EQ(images[2].attributes().bitsPerComponent, 8);
    EXPECT_EQ(images[2].decodedLength(), 600u);
    // The JPEG 2000 and JBIG2 images can be described but not decoded; only asking for their
    // samples throws.
    for (std::size_t i : {2u, 3u}) {
        try {
            images[i].samples();
            ADD_FAILURE() << i;
        } catch (const pdflib::Error& e) {
            EXPECT_EQ(e.code(), pdflib::kErrorUnsupported);
        }
    }
    try {
        images[4].samples();
        ADD_FAILURE();
    } catch (const pdflib::Error& e) {
        EXPECT_EQ(e.code(), pdflib::kErrorDamaged);
    }
}

} // namespace

namespace {

// A JPEG decoded at a half, a quarter and an eighth of its size: each pixel stays close to the
// mean of the block it stands for (Pillow's box reduction of its own full decoding), and the
// reduction is offered only where the JPEG is what the dictionary says.
TEST_F(PdfImage, JpegDecodesAtAReducedSize) {
    const Jpeg rgb = pillowJpeg("RGB", 203, 117, dir.path());
    const fs::path jpg = dir.path() / "RGB.jpg";
    PdfBuilder b;
    const int i1 = b.addStream("/Type /XObject /Subtype /Image /Width 203 /Height 117 /ColorSpace /DeviceRGB "
                               "/BitsPerComponent 8 /Filter /DCTDecode",
                               rgb.file);
    const int i2 = b.addStream("/Type /XObject /Subtype /Image /Width 200 /Height 117 /ColorSpace /DeviceRGB "
                               "/BitsPerComponent 8 /Filter /DCTDecode",
                               rgb.file);
    const int i3 = b.addStream("/Type /XObject /Subtype /Image /Width 203 /Height 117 /ColorSpace /DeviceRGB "
                               "/BitsPerComponent 8 /Filter /FlateDecode",
                               trmtest::deflated(rgb.pixels));
    const auto images = imagesOf(
        b, "<< /XObject << /A " + ref(i1) + " /B " + ref(i2) + " /C " + ref(i3) + " >> >>", "/A Do /B Do /C Do");
    // The answer is the largest reduction whose result still covers the size asked for, with sides
    // rounded up. 203 x 117 at an eighth is 26 x 15, which just covers 26 x 15 but not 26 x 16, so
    // that takes a quarter, 51 x 30. At a half the width is 102, so asking for 103 leaves only the
    // full size.
    EXPECT_EQ(images[0].sampleReduction(26, 15), 8);
    EXPECT_EQ(images[0].sampleReduction(26, 16), 4);
    EXPECT_EQ(images[0].sampleReduction(102, 10), 2);
    EXPECT_EQ(images[0].sampleReduction(103, 10), 1);
    EXPECT_EQ(images[1].sampleReduction(10, 10), 1) << "the JPEG is not the dictionary's size";
    EXPECT_EQ(images[2].sampleReduction(10, 10), 1) << "not a JPEG";

    std::string whole;
    // Samples arrive in pieces of unspecified size; joined in order they must equal the full
    // decoding.
    images[0].streamSamples([&](std::string_view piece) { whole.append(piece); });
    EXPECT_EQ(whole, rgb.pixels);
    for (int reduction : {2, 4, 8}) {
        std::string reduced;
        images[0].streamSamples([&](std::string_view piece) { reduced.append(piece); }, reduction);
        const std::string script = "from PIL import Image\nimport sys\nsys.stdout.buffer.write(Image.open('" +
                                   jpg.string() + "').reduce(" + std::to_string(reduction) + ").tobytes())\n";
        const std::string oracle = trmtest::run({trmtest::python(), "-c", script}).output;
        // Sides that do not divide evenly are rounded up, as Pillow's reduce() does: an eighth
        // gives 26 x 15 pixels of 3 bytes, 1170 in all. Checking both sizes first also catches a
        // failed Pillow run and keeps the loop inside both strings.
        ASSERT_EQ(reduced.size(), std::size_t(Image::reducedLength(203, reduction)) *
                                      Image::reducedLength(117, reduction) * 3);
        ASSERT_EQ(oracle.size(), reduced.size()) << reduction;
        double total = 0;
        int worst = 0;
        for (std::size_t i = 0; i < reduced.size(); ++i) {
            const int d = std::abs(static_cast<unsigned char>(reduced[i]) - static_cast<unsigned char>(oracle[i]));
            total += d;
            worst = std::max(worst, d);
        }
        // Reducing while decoding need not match an average of decoded pixels exactly, hence the
        // tolerances. The mean catches a general shift, and the worst difference a few misplaced
        // pixels that the mean would hide.
        EXPECT_LE(total / static_cast<double>(reduced.size()), 2.0) << reduction;
        EXPECT_LE(worst, 24) << reduction;
    }
}

} // namespace

namespace {

// A JPEG stored in more scans than encoders write is refused as a limit, whole or reduced; one at
// the limit still decodes.
TEST_F(PdfImage, JpegPastTheScanLimitIsRefused) {
    const std::string atLimit = hostilepictures::manyScanJpeg(64, 48, jpegscans::kMaxScans);
    const std::string past = hostilepictures::manyScanJpeg(64, 48, 20000);
    PdfBuilder b;
    const std::string dictionary = "/Type /XObject /Subtype /Image /Width 64 /Height 48 /ColorSpace /DeviceGray "
                                   "/BitsPerComponent 8 /Filter /DCTDecode";
    const int i1 = b.addStream(dictionary, atLimit);
    const int i2 = b.addStream(dictionary, past);
    const auto images = imagesOf(b, "<< /XObject << /A " + ref(i1) + " /B " + ref(i2) + " >> >>", "/A Do /B Do");
    // The JPEG at the limit decodes to an even mid gray, 64 x 48 = 3072 bytes of 128.
    EXPECT_EQ(images[0].samples(), std::string(64 * 48, char(128)));
    // Both the full and the reduced decoding have to meet the limit, so each is tried.
    for (int reduction : {1, 8}) {
        try {
            images[1].streamSamples([](std::string_view) {}, reduction);
            ADD_FAILURE() << reduction;
        } catch (const pdflib::Error& e) {
            EXPECT_EQ(e.code(), pdflib::kErrorLimit);
            // The 64 is spelled out here while the first JPEG uses kMaxScans, so a change of that
            // constant needs this text changed too.
            EXPECT_EQ(e.text(), "JPEG stored in more than 64 scans");
        }
    }
}

} // namespace
