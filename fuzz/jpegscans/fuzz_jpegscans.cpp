// Counts the scans of any bytes three times, whole, in pieces whose sizes the first byte picks, and
// scan by scan: the counter must read any input without fault and reach the same count however
// the bytes arrive.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/jpegscans/ScanCounter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::size_t piece = 1 + data[0] % 7;
    ++data;
    --size;
    jpegscans::ScanCounter whole, pieces, byScan;
    whole.feed(data, size);
    for (std::size_t at = 0; at < size; at += piece)
        pieces.feed(data + at, size - at < piece ? size - at : piece);
    for (std::size_t at = 0, taken = 1; at < size && taken > 0; at += taken)
        taken = byScan.feedToScan(data + at, size - at);
    if (whole.scans() != pieces.scans() || whole.scans() != byScan.scans() || whole.scans() > jpegscans::kMaxScans + 1)
        std::abort();
    return 0;
}
