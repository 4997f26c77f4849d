// Counts the scans of a JPEG as its bytes go by, for a decoder that cannot be watched from inside
// (the toolkit's, which reads the file through a device of ours). Segments are skipped by their
// lengths and entropy-coded data up to the next marker, so bytes inside metadata (an embedded
// thumbnail's own scans) are not counted. Bytes that are not a JPEG stop the counting: the
// decoder then judges the file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/jpegscans/ScanLimit.h"

namespace jpegscans {

class ScanCounter {
public:
    // Takes the next bytes of the file; false once it has more than kMaxScans scans.
    bool feed(const std::uint8_t* data, std::size_t size);
    // Takes the next bytes up to and including the code of the next start-of-scan marker: how many
    // it took (all when no scan starts in them, none once past the limit). A reader that hands its
    // decoder no more than this sees the decoder come back between any two scans.
    std::size_t feedToScan(const std::uint8_t* data, std::size_t size);
    bool exceeded() const { return scans_ > kMaxScans; }
    int scans() const { return scans_; }

private:
    enum class State { kStart, kMarkerStart, kMarker, kLengthHigh, kLengthLow, kSegment, kEntropy, kEntropyFF, kLost };

    void marker(std::uint8_t code);

    State state_ = State::kStart;
    std::uint8_t code_ = 0;     // the marker whose segment is being read
    std::size_t remaining_ = 0; // bytes of that segment still to skip
    int scans_ = 0;
};

} // namespace jpegscans
