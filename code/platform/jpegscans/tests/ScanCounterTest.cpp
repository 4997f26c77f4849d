/*
 * Runs ScanCounter over generated JPEGs with a known number of scans, fed whole, byte by byte or
 * scan by scan. The counts must not depend on how the bytes are cut. The last test puts
 * start-of-scan bytes where they must not be counted.
 */
#include "platform/jpegscans/ScanCounter.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HostilePictures.h"

namespace {

using jpegscans::ScanCounter;

const std::uint8_t* bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

ScanCounter countWhole(const std::string& file) {
    ScanCounter counter;
    counter.feed(bytes(file), file.size());
    return counter;
}

// The largest count is kMaxScans itself, which is still allowed; the limit is passed only by one
// more.
TEST(ScanCounter, CountsEveryScanWhateverPiecesTheBytesComeIn) {
    // 64 x 64 pixels: several blocks, so the first scans carry real entropy-coded data.
    for (const int scans : {6, 40, jpegscans::kMaxScans}) {
        SCOPED_TRACE(scans);
        const std::string file = hostilepictures::manyScanJpeg(64, 64, scans);
        EXPECT_EQ(countWhole(file).scans(), scans);
        ScanCounter byByte;
        for (const char& c : file)
            EXPECT_TRUE(byByte.feed(reinterpret_cast<const std::uint8_t*>(&c), 1));
        EXPECT_EQ(byByte.scans(), scans);
        EXPECT_FALSE(byByte.exceeded());
    }
}

// Each call continues where the last one stopped, so the pieces joined give the file again.
TEST(ScanCounter, TakesBytesUpToEachScanStart) {
    const std::string file = hostilepictures::manyScanJpeg(64, 64, 12);
    ScanCounter counter;
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < file.size();) {
        const std::size_t taken = counter.feedToScan(bytes(file) + at, file.size() - at);
        ASSERT_GT(taken, 0u);
        pieces.push_back(file.substr(at, taken));
        at += taken;
    }
    ASSERT_EQ(pieces.size(), 13u); // twelve ending at a scan's marker, then the rest
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(pieces[i].substr(pieces[i].size() - 2), "\xFF\xDA") << i;
    EXPECT_EQ(pieces[12].find("\xFF\xDA"), std::string::npos);
}

// Counting ends at scan 65 although the file has 20,000: feed gives up there and leaves the rest
// unread.
TEST(ScanCounter, StopsPastTheLimit) {
    const std::string file = hostilepictures::manyScanJpeg(64, 64, 20000);
    ScanCounter counter;
    EXPECT_FALSE(counter.feed(bytes(file), file.size()));
    EXPECT_TRUE(counter.exceeded());
    EXPECT_EQ(counter.scans(), jpegscans::kMaxScans + 1);
    EXPECT_TRUE(countWhole(hostilepictures::manyScanJpeg(8, 8, jpegscans::kMaxScans + 1)).exceeded());
}

TEST(ScanCounter, SkipsMarkersInsideSegmentsAndCountsNothingInOtherFiles) {
    // An application segment full of start-of-scan pairs, as an embedded thumbnail carries.
    std::string payload;
    for (int i = 0; i < 200; ++i)
        payload += "\xFF\xDA";
    // 400 bytes of payload and the length's own two make 402, written high byte first as 0x01
    // 0x92.
    const std::size_t length = payload.size() + 2;
    const std::string segment = std::string("\xFF\xE1") + char(length >> 8) + char(length & 0xFF) + payload;
    std::string file = hostilepictures::manyScanJpeg(16, 16, 10);
    // Offset 2 is just behind the two bytes of start of image, the first place a segment can
    // stand.
    file.insert(2, segment);
    EXPECT_EQ(countWhole(file).scans(), 10);

    // The first byte is not 0xFF, so the counter is lost at once and the pairs behind it go by
    // uncounted.
    const std::string notJpeg = "\x89PNG\r\n\x1a\n" + payload;
    EXPECT_EQ(countWhole(notJpeg).scans(), 0);
    // The size 6 is given because the literal contains a zero byte, which would otherwise end the
    // string early. The declared length of 1 is below the minimum of 2.
    const std::string truncatedLength = std::string("\xFF\xD8\xFF\xE1\x00\x01", 6) + payload;
    EXPECT_EQ(countWhole(truncatedLength).scans(), 0);
}

} // namespace
