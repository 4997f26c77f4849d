// Only this file of the layer talks to libjpeg. Each libjpeg step runs in a function of its own
// that holds the setjmp and nothing with a destructor.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "platform/jpegscans/ScanWatch.h"
#include "platform/pdflib/Error.h"
#include "platform/pdflib/ImageCodecs_p.h"

namespace pdflib::detail {

namespace {

// Turns JPEG bytes into an image's size and component count, or into decoded rows passed to a
// callback. Both entry points keep libjpeg's state in one Decompress, whose destructor releases it
// on return or throw. The steps run in order: read the header, start, read rows in bands, finish.
// A fatal libjpeg error jumps back into the step that was running, which returns false; the entry
// point then returns nullopt or throws Error, so no exception crosses libjpeg's frames.
struct ErrorManager {
    // Must stay the first member: errorExit casts libjpeg's pointer to this field back to the
    // whole ErrorManager.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void errorExit(j_common_ptr cinfo) {
    // libjpeg requires that error_exit never returns. The jump target must belong to a function
    // still running, so each step calls setjmp again before its libjpeg call.
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}
void outputMessage(j_common_ptr) {}

struct Decompress {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    jpegscans::ScanWatch scans;
    bool created = false;

    Decompress() { std::memset(&cinfo, 0, sizeof cinfo); }
    ~Decompress() {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
};

// The colour model PDF asks for: /ColorTransform 0 keeps the stored components as they are,
// 1 converts from YCbCr (YCCK); without it the JPEG's own markers decide.
void chooseColourSpaces(jpeg_decompress_struct& cinfo, int colorTransform) {
    if (cinfo.num_components == 3) {
        if (colorTransform == 0)
            cinfo.jpeg_color_space = JCS_RGB;
        else if (colorTransform == 1)
            cinfo.jpeg_color_space = JCS_YCbCr;
        // The output is RGB whichever branch ran; a colorTransform of -1 matches neither, leaving
        // the colour space libjpeg chose while reading the header.
        cinfo.out_color_space = JCS_RGB;
    } else if (cinfo.num_components == 4) {
        if (colorTransform == 0)
            cinfo.jpeg_color_space = JCS_CMYK;
        else if (colorTransform == 1)
            cinfo.jpeg_color_space = JCS_YCCK;
        cinfo.out_color_space = JCS_CMYK;
    } else {
        cinfo.out_color_space = JCS_GRAYSCALE;
    }
}

bool readHeader(Decompress& d, std::string_view data, int colorTransform, std::size_t maxBytes) {
    d.cinfo.err = jpeg_std_error(&d.err.pub);
    d.err.pub.error_exit = errorExit;
    d.err.pub.output_message = outputMessage;
    if (setjmp(d.err.jump))
        return false;
    // Needs err in place already, and clears most other fields of cinfo, so the memory limit and
    // source are set afterwards.
    jpeg_create_decompress(&d.cinfo);
    d.created = true;
    d.scans.attach(d.cinfo);
    if (maxBytes > 0)
        d.cinfo.mem->max_memory_to_use = static_cast<long>(maxBytes);
    // The bytes are not copied: data must outlive the decoding.
    jpeg_mem_src(&d.cinfo, reinterpret_cast<const unsigned char*>(data.data()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&d.cinfo, TRUE);
    if (d.cinfo.num_components != 1 && d.cinfo.num_components != 3 && d.cinfo.num_components != 4)
        return false;
    chooseColourSpaces(d.cinfo, colorTransform);
    return true;
}

bool startDecompress(Decompress& d, int reduction) {
    if (setjmp(d.err.jump))
        return false;
    d.cinfo.scale_num = 1;
    // Sizes round up: with reduction 8, a width of 1001 gives an output_width of 126.
    d.cinfo.scale_denom = static_cast<unsigned>(reduction);
    jpeg_start_decompress(&d.cinfo);
    return true;
}

// Up to `count` rows into out, `got` the rows read.
bool readScanlines(Decompress& d, JSAMPARRAY rows, int count, int& got) {
    if (setjmp(d.err.jump))
        return false;
    got = static_cast<int>(jpeg_read_scanlines(&d.cinfo, rows, static_cast<JDIMENSION>(count)));
    return true;
}

bool finishDecompress(Decompress& d) {
    if (setjmp(d.err.jump))
        return false;
    jpeg_finish_decompress(&d.cinfo);
    return true;
}

// Rows are handed on a few at a time.
constexpr int kBandRows = 16;

[[noreturn]] void decodingFailed(const Decompress& d) {
    if (d.scans.exceeded())
        throw Error(kErrorLimit, jpegscans::kTooManyScans);
    throw Error(kErrorDamaged, "JPEG data cannot be decoded");
}

} // namespace

std::optional<DCTHeader> readDCTHeader(std::string_view data) {
    Decompress d;
    if (data.empty() || !readHeader(d, data, -1, 0))
        return std::nullopt;
    return DCTHeader{d.cinfo.image_width, d.cinfo.image_height, d.cinfo.num_components};
}

void decodeDCT(std::string_view data, int colorTransform, int reduction, std::size_t maxBytes,
               const std::function<void(std::string_view)>& rows) {
    Decompress d;
    if (data.empty() || !readHeader(d, data, colorTransform, maxBytes))
        throw Error(kErrorDamaged, "JPEG data cannot be read");
    if (!startDecompress(d, reduction))
        decodingFailed(d);
    // Computed in 64 bits: 65500 x 65500 with 4 components takes 262000 bytes a row and
    // 17161000000 in total, beyond 32 bits.
    const std::uint64_t rowBytes =
        std::uint64_t(d.cinfo.output_width) * static_cast<unsigned>(d.cinfo.output_components);
    // A maxBytes of 0 rejects any image here, while readHeader takes it as no memory limit to set.
    if (rowBytes * d.cinfo.output_height > maxBytes)
        throw Error(kErrorLimit, "JPEG image larger than allowed");
    std::vector<unsigned char> band(static_cast<std::size_t>(rowBytes) * kBandRows);
    JSAMPROW pointers[kBandRows];
    for (int i = 0; i < kBandRows; ++i)
        pointers[i] = band.data() + static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(i);
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        int got = 0;
        // Zero rows would leave output_scanline unchanged and the loop endless, so that counts as
        // failure.
        if (!readScanlines(d, pointers, kBandRows, got) || got <= 0)
            decodingFailed(d);
        // The view is valid only during the call, as the next band overwrites the buffer; it may
        // hold fewer than kBandRows rows.
        rows(std::string_view(reinterpret_cast<const char*>(band.data()), static_cast<std::size_t>(rowBytes) * got));
    }
    // A failure here throws after the callback has already received every row.
    if (!finishDecompress(d))
        decodingFailed(d);
}

} // namespace pdflib::detail
