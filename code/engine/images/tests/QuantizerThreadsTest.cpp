// Palette reduction runs on the thread that asks for it: no helper threads are left behind, and
// none burns CPU time while the worker quantizes.
#include <ctime>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "PictureTestSupport.h"

using namespace pictest;

namespace {

int threadCount() {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

double cpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

} // namespace

TEST(QuantizerThreads, PaletteReductionOnAWorkerStartsNoThreadsAndSpinsNone) {
    // Large enough for libimagequant's parallel loops.
    RasterImage picture = decodeFile(fixture("photo.png"), FastImage::kSourcePNG);
    picture.resample(640, 480);

    const int before = threadCount();
    const double processBefore = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    double workerSeconds = 0;
    int duringWork = 0;
    bool reduced = false;
    // The desktop program quantizes on the worker of the file being optimised.
    std::thread worker([&] {
        const double start = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        for (int i = 0; i < 3; ++i) {
            RasterImage copy(picture);
            reduced = copy.quantizeToPalette();
        }
        workerSeconds = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
        // Helpers would stay with the worker until it ends.
        duringWork = threadCount();
    });
    worker.join();
    const double otherSeconds = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processBefore - workerSeconds;

    EXPECT_TRUE(reduced);
    EXPECT_EQ(duringWork, before + 1);
    EXPECT_EQ(threadCount(), before);
    // The main thread only waited; any CPU time beyond the worker's was spent by helpers.
    EXPECT_LT(otherSeconds, 0.05 + 0.1 * workerSeconds) << "worker " << workerSeconds << " s";
}
