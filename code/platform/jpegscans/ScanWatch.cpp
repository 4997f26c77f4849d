#include "platform/jpegscans/ScanWatch.h"

#include <cstddef>

namespace jpegscans {

void ScanWatch::attach(jpeg_decompress_struct& cinfo) {
    static_assert(offsetof(ScanWatch, progress_) == 0);
    exceeded_ = false;
    progress_.progress_monitor = monitor;
    cinfo.progress = &progress_;
}

void ScanWatch::monitor(j_common_ptr cinfo) {
    // libjpeg counts the scans as it meets their headers and calls the monitor before each step
    // of input, so the scan past the limit is refused before its data is decoded.
    if (!cinfo->is_decompressor || reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= kMaxScans)
        return;
    reinterpret_cast<ScanWatch*>(cinfo->progress)->exceeded_ = true;
    (*cinfo->err->error_exit)(cinfo);
}

} // namespace jpegscans
