/*
 * Walks a JPEG's marker structure one byte at a time and counts start-of-scan markers. feed
 * repeats feedToScan, which runs the state machine and returns after each new scan; marker decides
 * what follows a marker code. All progress is kept in members, so a call may end anywhere, even
 * inside a length. Input that breaks the structure leads to kLost, which is final: later bytes are
 * taken without being looked at.
 */
#include "platform/jpegscans/ScanCounter.h"

#include <algorithm>

namespace jpegscans {

namespace {

constexpr std::uint8_t kStartOfImage = 0xD8, kEndOfImage = 0xD9, kStartOfScan = 0xDA;

// Markers that stand alone, without a length: TEM, the restarts, start and end of image.
bool standsAlone(std::uint8_t code) {
    return code == 0x01 || (code >= 0xD0 && code <= kEndOfImage);
}

} // namespace

// Also true for bytes that are no JPEG, since only the count of scans matters here.
bool ScanCounter::feed(const std::uint8_t* data, std::size_t size) {
    for (std::size_t taken = 0; taken < size && !exceeded();) {
        const std::size_t now = feedToScan(data + taken, size - taken);
        if (now == 0)
            break;
        taken += now;
    }
    return !exceeded();
}

std::size_t ScanCounter::feedToScan(const std::uint8_t* data, std::size_t size) {
    if (exceeded())
        return 0;
    if (state_ == State::kLost)
        return size;
    const int scansBefore = scans_;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t byte = data[i];
        switch (state_) {
        case State::kStart: // the file's first two bytes: start of image
            state_ = byte == 0xFF ? State::kMarker : State::kLost;
            // Zero tells marker() that start of image is still to come.
            code_ = 0;
            break;
        case State::kMarkerStart:
            state_ = byte == 0xFF ? State::kMarker : State::kLost;
            break;
        case State::kMarker:
            if (byte != 0xFF) // fill bytes may come before the code
                marker(byte);
            break;
        case State::kLengthHigh:
            remaining_ = std::size_t{byte} << 8;
            state_ = State::kLengthLow;
            break;
        case State::kLengthLow:
            remaining_ |= byte;
            // The length counts its own two bytes, so less than 2 is impossible and exactly 2
            // means an empty segment.
            if (remaining_ < 2) {
                state_ = State::kLost;
                break;
            }
            remaining_ -= 2;
            state_ = remaining_ > 0 ? State::kSegment : code_ == kStartOfScan ? State::kEntropy : State::kMarkerStart;
            break;
        case State::kSegment: {
            const std::size_t skipped = std::min(remaining_, size - i);
            remaining_ -= skipped;
            // One less than skipped, because the loop adds 1. With 400 bytes to skip, i = 4 and
            // size = 10, six are skipped, i becomes 9 and 394 remain for the next call.
            i += skipped - 1;
            if (remaining_ == 0)
                state_ = code_ == kStartOfScan ? State::kEntropy : State::kMarkerStart;
            break;
        }
        case State::kEntropy:
            if (byte == 0xFF)
                state_ = State::kEntropyFF;
            break;
        case State::kEntropyFF:
            // A stuffed zero or a restart belongs to the scan's data; anything else is a marker.
            if (byte == 0x00 || (byte >= 0xD0 && byte <= 0xD7))
                state_ = State::kEntropy;
            else if (byte != 0xFF)
                marker(byte);
            break;
        case State::kLost:
            return size;
        }
        // Stops right behind the marker's code; the next call goes on with the scan header's
        // length.
        if (scans_ != scansBefore)
            return i + 1;
    }
    return size;
}

// Runs for each code that ends a run of 0xFF. The first must be start of image, or the file is
// given up.
void ScanCounter::marker(std::uint8_t code) {
    if (code_ == 0 && code != kStartOfImage) {
        state_ = State::kLost;
        return;
    }
    code_ = code;
    if (code == kStartOfScan)
        ++scans_;
    state_ = standsAlone(code) ? State::kMarkerStart : State::kLengthHigh;
}

} // namespace jpegscans
