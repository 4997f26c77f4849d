// Refuses a JPEG past kMaxScans while libjpeg decodes it, through libjpeg's progress monitor,
// which sees each scan begin.
#pragma once

#include <cstdio>

#include <jpeglib.h>

#include "platform/jpegscans/ScanLimit.h"

namespace jpegscans {

class ScanWatch {
public:
    // Watches cinfo from now on (attach before jpeg_read_header): past kMaxScans the decoder's own
    // error_exit is called, as for any error of libjpeg. The watch must outlive cinfo's use and
    // stay where it is. cinfo's progress monitor is taken.
    void attach(jpeg_decompress_struct& cinfo);
    // Whether the last failure of the decoder was the scan limit.
    bool exceeded() const { return exceeded_; }

private:
    static void monitor(j_common_ptr cinfo);

    jpeg_progress_mgr progress_{}; // first: libjpeg hands the monitor this member's address
    bool exceeded_ = false;
};

} // namespace jpegscans
