// Hostile picture metadata: what a picture's metadata may inflate to, and how many pieces of it are
// read, is capped. Each case is a small generated file: a 1 GB text chunk or profile is 1 MB of
// deflate data.
#include <dlfcn.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <zlib.h>

#include "HostilePictures.h"
#include "PictureTestSupport.h"
#include "engine/images/ImageExceptions.h"
#include "engine/images/MetadataBudget.h"

using namespace pictest;

namespace {

std::uint64_t inflatedBytes = 0;

} // namespace

// Every inflate of the program passes here first (the dynamic linker finds the program's own
// definition before zlib's), so a test can see how much libpng inflated for it.
extern "C" int inflate(z_streamp stream, int flush) {
    static const auto real = reinterpret_cast<int (*)(z_streamp, int)>(dlsym(RTLD_NEXT, "inflate"));
    const uLong before = stream->total_out;
    const int result = real(stream, flush);
    inflatedBytes += stream->total_out - before;
    return result;
}

namespace {

constexpr int PNG = FastImage::kSourcePNG, JPEG = FastImage::kSourceJPEG;
constexpr std::uint64_t kGigabyte = std::uint64_t(1) << 30;

std::string bigEndian32(std::uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// rgb.png with the given chunks right after its header chunk.
std::string pngWith(const std::string& chunks) {
    std::string png = fixtureBytes("rgb.png");
    return png.insert(8 + 25, chunks);
}

// rgb.jpg with `count` segments of the given marker and payload right after its start marker.
std::string jpegWith(int marker, const std::string& payload, int count) {
    std::string segment = {char(0xFF), char(marker), char((payload.size() + 2) >> 8), char(payload.size() + 2)};
    segment += payload;
    std::string segments;
    segments.reserve(segment.size() * count);
    for (int i = 0; i < count; ++i)
        segments += segment;
    std::string jpeg = fixtureBytes("rgb.jpg");
    return jpeg.insert(2, segments);
}

std::u16string refusalOf(const std::string& picture, int format) {
    try {
        decodeBytes(picture, format, true);
    } catch (const RasterImageException& e) {
        return e.getDetail() != nullptr ? e.getDetail()->getDescription() : u"no detail";
    }
    return u"decoded";
}

} // namespace

TEST(PictureMetadataLimits, TheDeflateDataOfTheCasesIsWhatItClaims) {
    const std::string stream = hostilepictures::zeroZlibStream("head", 8 << 20);
    std::string out(std::size_t(9) << 20, 'x');
    uLongf length = static_cast<uLongf>(out.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                         reinterpret_cast<const Bytef*>(stream.data()), static_cast<uLong>(stream.size())),
              Z_OK);
    EXPECT_EQ(length, 4u + (8u << 20));
    EXPECT_EQ(out.compare(0, 4, "head"), 0);
    EXPECT_EQ(out.find_first_not_of('\0', 4), std::size_t(length));
}

TEST(PictureMetadataLimits, TextChunksOfAGigabyteAreNeverInflated) {
    const std::string text = hostilepictures::zeroZlibStream({}, kGigabyte);
    const struct {
        const char* name;
        std::string chunk;
    } cases[] = {
        {"zTXt", pngChunk("zTXt", std::string("Comment\0\0", 9) + text)},
        {"iTXt", pngChunk("iTXt", std::string("Comment\0\1\0\0\0", 12) + text)},
        // Many of them: each one used to be inflated up to libpng's own limit.
        {"200 zTXt", [&] {
             const std::string one = pngChunk("zTXt", std::string("Comment\0\0", 9) + hostilepictures::zeroZlibStream({}, 64 << 20));
             std::string all;
             for (int i = 0; i < 200; ++i)
                 all += one;
             return all;
         }()},
    };
    for (const auto& c : cases) {
        inflatedBytes = 0;
        RasterImage image = decodeBytes(pngWith(c.chunk), PNG);
        // The pixels (rgb.png is 40 x 24) and nothing of the text.
        EXPECT_LT(inflatedBytes, 64u << 10) << c.name;
        EXPECT_EQ(maxColourDifference(toRGBA(image.bitmap()), fixtureBytes("rgb.png.rgba")), 0) << c.name;
    }
}

TEST(PictureMetadataLimits, PicturesPastTheCapsAreRefusedWithTheirReason) {
    const struct {
        const char* name;
        std::string picture;
        int format;
        std::u16string refusal;
    } cases[] = {
        // A profile of 1 GB, which libpng used to drop silently (the colours would change).
        {"1 GB iCCP", pngWith(pngChunk("iCCP", std::string("ICC\0\0", 5) + hostilepictures::zeroZlibStream(bigEndian32(1u << 30), kGigabyte))),
         PNG, MetadataBudget::kTooLarge},
        {"100,000 tEXt", [] {
             std::string chunks;
             for (int i = 0; i < 100000; ++i)
                 chunks += pngChunk("tEXt", "Comment" + std::string(1, '\0') + std::to_string(i));
             return pngWith(chunks);
         }(),
         PNG, MetadataBudget::kTooManyChunks},
        // 30 MB of Photoshop segments: Exiv2 alone took seconds over them.
        {"30 MB APP13", jpegWith(0xED, std::string("Photoshop 3.0\0", 14) + std::string(65000, '\0'), 484), JPEG,
         MetadataBudget::kTooLarge},
        {"2000 APP5", jpegWith(0xE5, "x", 2000), JPEG, MetadataBudget::kTooManyChunks},
    };
    for (const auto& c : cases) {
        inflatedBytes = 0;
        EXPECT_EQ(refusalOf(c.picture, c.format), c.refusal) << c.name;
        EXPECT_LE(inflatedBytes, MetadataBudget::kMaxBytes) << c.name;
    }
}

TEST(PictureMetadataLimits, MetadataWithinTheCapsStillTravels) {
    // A thousand small chunks and the picture tag after them.
    std::string chunks;
    for (int i = 0; i < 999; ++i)
        chunks += pngChunk("tEXt", "Comment" + std::string(1, '\0') + std::to_string(i));
    chunks += pngChunk("trMa", "\x08\xab");
    RasterImage png = decodeBytes(pngWith(chunks), PNG);
    ASSERT_EQ(png.getMetadata().size(), 2);
    EXPECT_EQ(png.getMetadata().data()[1], 0xab);

    // 6 MB of FlashPix segments, which travel with the picture.
    RasterImage jpeg = decodeBytes(jpegWith(0xE2, std::string("FPXR\0", 5) + std::string(60000, 'f'), 100), JPEG, true);
    EXPECT_EQ(jpeg.bitmap().getKeptSegments().size(), 100u);
}
