// How many scans a JPEG may have. Every scan of a progressive or multi-scan JPEG goes over the
// whole picture again, and a scan that refines nothing takes a few bytes: a hostile file repeats
// one 20,000 times in 300 KB and takes half a minute to decode. Encoders write far fewer
// (libjpeg's progressive script has ten; one scan per component, band and bit plane stays under
// thirty), and 64 scans of the largest picture the engine reads decode in seconds. A picture past
// the limit is refused by every decoder, each in one place: ScanWatch where libjpeg is ours,
// ScanCounter where a toolkit's decoder reads the file.
#pragma once

namespace jpegscans {

inline constexpr int kMaxScans = 64;

// Why such a picture is refused, in English.
inline constexpr char kTooManyScans[] = "JPEG stored in more than 64 scans";

} // namespace jpegscans
