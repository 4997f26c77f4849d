// A 12-megapixel JPEG shown at 1280 x 960 pixels, optimised as a picture of a document is
// (decode, resample, re-encode, files in and out), against the codec floor: libjpeg's programs
// decoding at the smallest scale M/8 that still leaves the shown size and encoding that picture,
// `djpeg -scale 3/8 | cjpeg` (package libjpeg-turbo-progs; their CPU time is what the floor
// reports). Goal: the engine within 1.5 times the floor. On a busy machine compare instruction
// counts:
//   valgrind --tool=callgrind --toggle-collect='OptimizableImage::optimize*' bench_picture --benchmark_filter=Engine
//   valgrind --tool=callgrind --trace-children=yes bench_picture --benchmark_filter=Floor
// and divide each total by the iterations that run reports.
#include <sys/resource.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/images/FastImage.h"
#include "engine/picture/OptimizableImage.h"
#include "engine/settings/IProgress.h"
#include "engine/settings/ISettings.h"
#include "engine/streams/FileStreams.h"
#include "engine/streams/MemoryInputStream.h"
#include "engine/streams/TempFile.h"
#include "platform/os/Process.h"
#include "platform/os/Files.h"

namespace {

constexpr int kWidth = 4000, kHeight = 3000;
constexpr int kShownWidth = 1280, kShownHeight = 960;
constexpr int kDotsPerInch = 100;

struct Settings : ISettings {
    bool deleteCroppedAreas() const override { return true; }
    bool allowResizing() const override { return true; }
    int documentDotsPerInch() const override { return kDotsPerInch; }
    bool flattenEmbeddedObjects() const override { return false; }
    bool allowJPEGConversion() const override { return true; }
    int minimumPixelCount() const override { return 0; }
    int jpegFileQualityLevel() const override { return 7; }
    int jpegQualityLevel() const override { return 7; }
    double losslessRatioThreshold() const override { return 0.1; }
    bool reservedFlag() const override { return false; }
    bool keepMetadata() const override { return false; }
    int screenHeight() const override { return 800; }
    int screenWidth() const override { return 1280; }
    bool optimizeImagesOnSlideMasters() const override { return true; }
    bool allowQuantization() const override { return true; }
};

struct Progress : qvng::IProgress {
    void complete() override {}
    void addWork(int, bool) override {}
    bool advance(int, bool) override { return false; }
};

void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// A photograph-like 24-bit BMP: smooth gradients with some noise (top-down rows).
std::vector<std::uint8_t> photoBMP() {
    const std::uint32_t row = kWidth * 3, size = 54 + row * kHeight;
    std::vector<std::uint8_t> b(size);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, size);
    put32(b, 10, 54);
    put32(b, 14, 40);
    put32(b, 18, kWidth);
    put32(b, 22, static_cast<std::uint32_t>(-kHeight));
    put16(b, 26, 1);
    put16(b, 28, 24);
    std::uint32_t noise = 1;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            noise = noise * 1103515245u + 12345u;
            std::uint8_t* p = b.data() + 54 + y * row + x * 3;
            const int n = static_cast<int>(noise >> 27);
            p[0] = static_cast<std::uint8_t>((x * 255 / kWidth + n) & 255);
            p[1] = static_cast<std::uint8_t>((y * 255 / kHeight + n) & 255);
            p[2] = static_cast<std::uint8_t>(((x + y) / 16 + n) & 255);
        }
    return b;
}

void save(FastImage& picture, TempFile& file) {
    TempFileOutputStream out(file);
    picture.save(out, FastImage::kSaveJPEG);
    out.close();
}

// The 12-megapixel JPEG, written once.
const TempFilePtr& photoJPEG() {
    static const TempFilePtr file = [] {
        const std::vector<std::uint8_t> bmp = photoBMP();
        MemoryInputStream in(bmp.data(), static_cast<std::uint32_t>(bmp.size()));
        FastImage picture(in, FastImage::kSourceBMP, false);
        picture.setJPEGQualityLevel(8);
        auto jpeg = std::make_shared<TempFile>();
        save(picture, *jpeg);
        return jpeg;
    }();
    return file;
}

void BM_EngineJPEG12MpShownAt1280x960(benchmark::State& state) {
    const TempFilePtr source = photoJPEG();
    const Settings settings;
    Progress progress;
    for (auto _ : state) {
        OptimizableImage picture(IOptimizableImage::kJPEG, source, false, false);
        picture.addPlacement(QVRectangle(), QVRectangle(0, 0, double(kShownWidth) / kDotsPerInch,
                                                        double(kShownHeight) / kDotsPerInch));
        picture.optimize(settings, progress, nullptr);
        if (!picture.isImproved())
            state.SkipWithError("the picture was not resampled");
    }
}

double childrenCPUSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_FloorDjpegScaledCjpeg(benchmark::State& state) {
    const std::string source = os::nativePath(photoJPEG()->getPath());
    // The smallest M/8 whose picture is at least the shown size.
    int eighths = 1;
    while ((kWidth * eighths + 7) / 8 < kShownWidth || (kHeight * eighths + 7) / 8 < kShownHeight)
        ++eighths;
    const TempFile decoded, encoded;
    const std::string ppm = os::nativePath(decoded.getPath()), jpeg = os::nativePath(encoded.getPath());
    const std::string scale = std::to_string(eighths) + "/8";
    for (auto _ : state) {
        const double start = childrenCPUSeconds();
        const os::ProcessResult djpeg = os::runProcess("djpeg", {"djpeg", "-scale", scale, "-outfile", ppm, source});
        const os::ProcessResult cjpeg = os::runProcess("cjpeg", {"cjpeg", "-outfile", jpeg, ppm});
        if (djpeg.exitCode != 0 || cjpeg.exitCode != 0) {
            state.SkipWithError("djpeg or cjpeg failed (package libjpeg-turbo-progs)");
            break;
        }
        state.SetIterationTime(childrenCPUSeconds() - start);
    }
    state.SetLabel("djpeg -scale " + scale + " | cjpeg");
}

} // namespace

BENCHMARK(BM_EngineJPEG12MpShownAt1280x960)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_FloorDjpegScaledCjpeg)->Unit(benchmark::kMillisecond)->UseManualTime();
