// Only this file talks to libjpeg. Each libjpeg step runs in a function of its own that holds the
// setjmp and nothing with a destructor; the C++ work happens between the steps.
#include "engine/images/JPEGCodec.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include <jerror.h>
#include <jpeglib.h>

#include "engine/errors/ErrorDetail.h"
#include "engine/errors/Exception.h"
#include "engine/images/MetadataBudget.h"
#include "engine/streams/InputStream.h"
#include "engine/streams/OutputStream.h"
#include "platform/jpegscans/ScanWatch.h"

namespace {

constexpr std::size_t kBufferSize = 4096;

// pub must stay the first member: libjpeg hands back a pointer to it, and the callbacks cast that
// to the whole structure. The source and destination managers rely on the same layout.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit never returns. The jump lands in the setjmp of the step that is
// running and skips every frame between, so those frames may hold nothing that needs a destructor.
void errorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}
// Keeps libjpeg's warnings off stderr; decoding goes on after them.
void outputMessage(j_common_ptr) {}

struct SourceManager {
    jpeg_source_mgr pub;
    InputStream* stream;
    JOCTET* buffer;
    bool startOfFile;
};

void initSource(j_decompress_ptr cinfo) {
    reinterpret_cast<SourceManager*>(cinfo->src)->startOfFile = true;
}

// Refills the buffer from the stream and always returns TRUE, so libjpeg never suspends. A stream
// that is empty from the start is an error, while one that ends early gets a made-up end-of-image
// marker, which lets a truncated picture decode as far as its data goes.
boolean fillInputBuffer(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<SourceManager*>(cinfo->src);
    std::uint32_t got = 0;
    bool failed = false;
    try {
        got = src->stream->read(src->buffer, kBufferSize);
    } catch (...) {
        failed = true;
    }
    // Raised outside the handler, because a longjmp out of a catch block would leave the caught
    // exception unfinished.
    if (failed)
        ERREXIT(cinfo, JERR_FILE_READ);
    if (got == 0) {
        if (src->startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        got = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = got;
    src->startOfFile = false;
    return TRUE;
}

// Skips across as many refills as needed. With 100 bytes buffered and 5000 to skip, 4900 remain
// after the first step; a full refill of 4096 leaves 804, and the next one is entered at offset
// 804. Past the end of the stream each refill still supplies two bytes, so the loop ends.
void skipInputData(j_decompress_ptr cinfo, long count) {
    if (count <= 0)
        return;
    auto* src = cinfo->src;
    while (count > static_cast<long>(src->bytes_in_buffer)) {
        count -= static_cast<long>(src->bytes_in_buffer);
        fillInputBuffer(cinfo);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= static_cast<std::size_t>(count);
}

// The stream stays open and belongs to the caller. It may have been read beyond the end of the
// picture, since reads ask for whole buffers.
void termSource(j_decompress_ptr) {}

struct DestinationManager {
    jpeg_destination_mgr pub;
    trmaengine::OutputStream* stream;
    JOCTET* buffer;
    std::exception_ptr failure; // the stream's own, told to the caller as it was (a full disk)
};

// Called by jpeg_start_compress. The buffer comes from libjpeg's image pool, so it is freed with
// the compressor and also when a step jumps out.
void initDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<DestinationManager*>(cinfo->dest);
    dest->buffer = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, kBufferSize));
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kBufferSize;
}

// Stream exceptions must not travel through libjpeg's C frames. The exception is stored here, the
// callers raise a libjpeg error in its place, and encode rethrows the stored one after the jump.
bool writeOut(DestinationManager* dest, std::size_t count, bool close) {
    try {
        if (count > 0)
            dest->stream->write(dest->buffer, static_cast<std::uint32_t>(count));
        if (close)
            dest->stream->close();
        return true;
    } catch (...) {
        dest->failure = std::current_exception();
        return false;
    }
}

boolean emptyOutputBuffer(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<DestinationManager*>(cinfo->dest);
    // libjpeg's contract is that the whole buffer is full at this call, and free_in_buffer need
    // not be up to date, so the count is the full size.
    if (!writeOut(dest, kBufferSize, false))
        ERREXIT(cinfo, JERR_FILE_WRITE);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kBufferSize;
    return TRUE;
}

// Called by jpeg_finish_compress. With 4000 bytes still free it writes the last 96, then closes
// the stream, even when nothing is left to write. An encoding that fails earlier does not reach
// this close.
void termDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<DestinationManager*>(cinfo->dest);
    if (!writeOut(dest, kBufferSize - dest->pub.free_in_buffer, true))
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

// ---- decoding ----

struct Decompress {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    SourceManager src;
    jpegscans::ScanWatch scans;
    bool created = false;
    JOCTET* icc = nullptr;
    unsigned int iccLength = 0;
    int colourType = -1;

    Decompress() {
        std::memset(&cinfo, 0, sizeof cinfo);
        std::memset(&src, 0, sizeof src);
    }
    ~Decompress() {
        if (created)
            jpeg_destroy_decompress(&cinfo);
        std::free(icc);
    }
};

enum HeaderResult { headerOk, headerFailed, headerTooLarge, headerUnknownColours };

// Reads the header; with saveMarkers, keeps the segments a re-encoding looks at.
HeaderResult readHeaderStep(Decompress& d, InputStream& stream, bool saveMarkers) {
    d.cinfo.err = jpeg_std_error(&d.err.pub);
    d.err.pub.error_exit = errorExit;
    d.err.pub.output_message = outputMessage;
    // The error manager has to be installed before this and before the create call, which can
    // itself fail and jump.
    if (setjmp(d.err.jump))
        return headerFailed;
    jpeg_create_decompress(&d.cinfo);
    d.created = true;
    // Only after jpeg_create_decompress, which zeroes most of the structure and would wipe out
    // anything set earlier.
    d.scans.attach(d.cinfo);
    d.src.stream = &stream;
    // The permanent pool keeps the buffer until the decompressor is destroyed, across both the
    // header and the pixel step.
    d.src.buffer = static_cast<JOCTET*>(
        (*d.cinfo.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&d.cinfo), JPOOL_PERMANENT, kBufferSize));
    d.src.pub.init_source = initSource;
    d.src.pub.fill_input_buffer = fillInputBuffer;
    d.src.pub.skip_input_data = skipInputData;
    d.src.pub.resync_to_restart = jpeg_resync_to_restart;
    d.src.pub.term_source = termSource;
    d.cinfo.src = &d.src.pub;

    // APP2 carries ICC profiles and FPXR data, APP0 the engine's tag, APP1 Exif and APP13 the
    // extra segments of CMYK pictures. The limit 0xFFFF exceeds the largest possible payload of
    // 65533 bytes, so none is cut.
    if (saveMarkers)
        for (int marker : {JPEG_APP0 + 2, JPEG_APP0, JPEG_APP0 + 1, JPEG_APP0 + 13})
            jpeg_save_markers(&d.cinfo, marker, 0xFFFF);
    jpeg_read_header(&d.cinfo, TRUE);
    // A missing or malformed profile is no failure: the picture is then treated as having none.
    if (saveMarkers && !jpeg_read_icc_profile(&d.cinfo, &d.icc, &d.iccLength)) {
        d.icc = nullptr;
        d.iccLength = 0;
    }
    // Chooses an output space whose channel count suits the colour type; libjpeg converts YCbCr to
    // RGB and YCCK to CMYK while it decodes.
    switch (d.cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
        d.colourType = 0;
        d.cinfo.out_color_space = JCS_GRAYSCALE;
        break;
    case JCS_RGB:
    case JCS_YCbCr:
        d.colourType = 2;
        d.cinfo.out_color_space = JCS_RGB;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        d.colourType = 8;
        d.cinfo.out_color_space = JCS_CMYK;
        break;
    default:
        return headerUnknownColours;
    }
    return headerOk;
}

bool tooLarge(const Decompress& d, std::int64_t maxPixels) {
    // Multiplied in 64 bits: 65500 x 65500 gives 4,290,250,000, beyond a signed 32-bit value.
    return static_cast<std::int64_t>(d.cinfo.image_width) * d.cinfo.image_height > maxPixels;
}

bool readPixels(Decompress& d, int scale, const imaging::Image& pixels) {
    if (setjmp(d.err.jump))
        return false;
    d.cinfo.scale_num = 1;
    d.cinfo.scale_denom = static_cast<unsigned>(scale);
    jpeg_start_decompress(&d.cinfo);
    // The image was allocated from sizes found in an earlier pass over the data. If this pass
    // disagrees, stopping here keeps libjpeg from writing past the rows.
    if (static_cast<int>(d.cinfo.output_width) != pixels.width() ||
        static_cast<int>(d.cinfo.output_height) != pixels.height() ||
        d.cinfo.output_components != pixels.channels())
        return false;
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        JSAMPROW row = pixels.row(static_cast<int>(d.cinfo.output_scanline));
        jpeg_read_scanlines(&d.cinfo, &row, 1);
    }
    jpeg_finish_decompress(&d.cinfo);
    return true;
}

bool startsWith(const jpeg_saved_marker_ptr m, const char* prefix, unsigned prefixLength) {
    return m->data_length >= prefixLength && std::memcmp(m->data, prefix, prefixLength) == 0;
}

// Copies the payload, since libjpeg's marker list is freed with the decompressor.
JPEGSegment segmentOf(const jpeg_saved_marker_ptr m) {
    JPEGSegment s;
    s.marker = m->marker;
    s.length = static_cast<std::int32_t>(m->data_length);
    s.payload = std::make_shared<const std::vector<std::uint8_t>>(m->data, m->data + m->data_length);
    return s;
}

// ---- encoding ----

struct Compress {
    jpeg_compress_struct cinfo;
    ErrorManager err;
    // Value-initialised rather than cleared with memset, because it holds an exception_ptr.
    DestinationManager dest{};
    bool created = false;

    Compress() { std::memset(&cinfo, 0, sizeof cinfo); }
    ~Compress() {
        if (created)
            jpeg_destroy_compress(&cinfo);
    }
};

struct RawSegment {
    int marker;
    const std::uint8_t* data;
    unsigned length;
};

// All pointers are borrowed from encode, which keeps their owners alive until encodeSteps returns.
struct EncodeJob {
    const std::uint8_t* pixels;
    int width, height, stride, colourType;
    const std::vector<std::vector<std::uint32_t>>* tables;
    int quality;
    bool linearScale;
    int subsampling;
    bool optimiseCoding;
    const RawSegment* segments; // extra segments, then profile marker (-1), then kept segments, tag
    std::size_t segmentCount;
    const std::uint8_t* profile;
    unsigned profileLength;
};

// libjpeg reads 64 entries from the pointer it is given, so a shorter table is passed over.
bool quantTable(const std::vector<std::vector<std::uint32_t>>& tables, std::size_t i) {
    return tables.size() > i && tables[i].size() >= DCTSIZE2;
}

// Runs the whole compression under one setjmp. The order matters: the input colour space comes
// before jpeg_set_defaults, which derives its settings from it and would overwrite tables or
// sampling set earlier, and segments go between the start and the first scanline.
bool encodeSteps(Compress& c, const EncodeJob& job) {
    c.cinfo.err = jpeg_std_error(&c.err.pub);
    c.err.pub.error_exit = errorExit;
    c.err.pub.output_message = outputMessage;
    if (setjmp(c.err.jump))
        return false;
    jpeg_create_compress(&c.cinfo);
    c.created = true;
    c.dest.pub.init_destination = initDestination;
    c.dest.pub.empty_output_buffer = emptyOutputBuffer;
    c.dest.pub.term_destination = termDestination;
    c.cinfo.dest = &c.dest.pub;

    c.cinfo.image_width = static_cast<JDIMENSION>(job.width);
    c.cinfo.image_height = static_cast<JDIMENSION>(job.height);
    if (job.colourType == 2) {
        c.cinfo.input_components = 3;
        c.cinfo.in_color_space = JCS_RGB;
    } else if (job.colourType == 8) {
        c.cinfo.input_components = 4;
        c.cinfo.in_color_space = JCS_CMYK;
    } else {
        c.cinfo.input_components = 1;
        c.cinfo.in_color_space = JCS_GRAYSCALE;
    }
    jpeg_set_defaults(&c.cinfo);
    // The defaults would store CMYK unconverted. YCCK separates brightness from colour, so the
    // colour components can be subsampled.
    if (job.colourType == 8)
        jpeg_set_colorspace(&c.cinfo, JCS_YCCK);
    if (job.optimiseCoding)
        c.cinfo.optimize_coding = TRUE;

    const auto& tables = *job.tables;
    // Given tables take precedence over quality and linearScale. Scale 100 leaves their values
    // unchanged and TRUE limits them to 255 for baseline files. A table that is absent or too
    // short keeps the one from jpeg_set_defaults.
    if (!tables.empty()) {
        if (quantTable(tables, 0))
            jpeg_add_quant_table(&c.cinfo, 0, tables[0].data(), 100, TRUE);
        if (quantTable(tables, 1))
            jpeg_add_quant_table(&c.cinfo, 1, tables[1].data(), 100, TRUE);
    } else if (job.linearScale) {
        jpeg_set_linear_quality(&c.cinfo, job.quality, TRUE);
    } else {
        jpeg_set_quality(&c.cinfo, job.quality, TRUE);
    }

    // Other values, and pictures with fewer than three components, keep the defaults. Value 2
    // gives the first component factors 2x1 against 1x1 for the next two, which halves colour
    // resolution horizontally. The fourth component, black, follows the first to keep full
    // resolution.
    if (job.subsampling >= 1 && job.subsampling <= 3 && c.cinfo.num_components >= 3) {
        static const int factors[4][2] = {{0, 0}, {1, 1}, {2, 1}, {2, 2}};
        jpeg_component_info* comp = c.cinfo.comp_info;
        comp[0].h_samp_factor = factors[job.subsampling][0];
        comp[0].v_samp_factor = factors[job.subsampling][1];
        comp[1].h_samp_factor = comp[1].v_samp_factor = 1;
        comp[2].h_samp_factor = comp[2].v_samp_factor = 1;
        if (c.cinfo.num_components > 3) {
            comp[3].h_samp_factor = comp[0].h_samp_factor;
            comp[3].v_samp_factor = comp[0].v_samp_factor;
        }
    }

    jpeg_start_compress(&c.cinfo, TRUE);
    for (std::size_t i = 0; i < job.segmentCount; ++i) {
        const RawSegment& s = job.segments[i];
        if (s.marker < 0) {
            if (job.profile != nullptr)
                jpeg_write_icc_profile(&c.cinfo, job.profile, job.profileLength);
        } else {
            jpeg_write_marker(&c.cinfo, s.marker, s.data, s.length);
        }
    }
    for (int r = 0; r < job.height; ++r) {
        // The cast only satisfies libjpeg's signature; the compressor reads the rows without
        // changing them.
        JSAMPROW row = const_cast<JSAMPROW>(job.pixels + static_cast<std::ptrdiff_t>(r) * job.stride);
        jpeg_write_scanlines(&c.cinfo, &row, 1);
    }
    jpeg_finish_compress(&c.cinfo);
    return true;
}

} // namespace

// The last array element, the terminator, is left out; otherwise the comparison in isTooManyScans
// would fail against text without it.
const std::u16string JPEGCodec::kTooManyScans(std::begin(jpegscans::kTooManyScans),
                                              std::end(jpegscans::kTooManyScans) - 1);

bool JPEGCodec::isTooManyScans(const Exception& failure) {
    return failure.getDetail() && failure.getDetail()->getDescription() == kTooManyScans;
}

JPEGCodec::JPEGCodec(JPEGSegmentList extraSegments, JPEGSegmentList keptSegments, ImageTagData* tag)
    : extraSegments_(std::move(extraSegments)), keptSegments_(std::move(keptSegments)), tag_(tag) {}

JPEGCodec::~JPEGCodec() = default;

// Fills out only after the header has been accepted, so on a throw it is untouched. Unknown colour
// spaces count as a read error.
void JPEGCodec::readHeader(InputStream& stream, JPEGHeader& out, std::int64_t maxPixels) {
    Decompress d;
    const HeaderResult result = readHeaderStep(d, stream, true);
    if (result == headerOk && tooLarge(d, maxPixels))
        throw std::u16string(u"Picture too large");
    if (result != headerOk)
        throw std::u16string(u"JPEG read error");
    out.width = static_cast<int>(d.cinfo.image_width);
    out.height = static_cast<int>(d.cinfo.image_height);
    out.colourType = d.colourType;
    if (d.icc != nullptr && d.iccLength > 0)
        out.profile = std::make_shared<const std::vector<std::uint8_t>>(d.icc, d.icc + d.iccLength);

    // The prefix lengths include the literals' implicit terminator: "TRMA" is compared over 5
    // bytes and "Exif\0" over 6. A tag segment without payload after its prefix is ignored. If
    // several tags occur, the last one wins.
    for (jpeg_saved_marker_ptr m = d.cinfo.marker_list; m != nullptr; m = m->next) {
        if (m->marker == JPEG_APP0 && m->data_length > 5 && startsWith(m, "TRMA", 5))
            out.tag.assign(m->data + 5, static_cast<std::int32_t>(m->data_length - 5));
        else if ((m->marker == JPEG_APP0 + 1 && startsWith(m, "Exif\0", 6)) ||
                 (m->marker == JPEG_APP0 + 2 && startsWith(m, "FPXR", 5)))
            out.keptSegments.push_back(segmentOf(m));
        else if (m->marker == JPEG_APP0 + 13 && d.colourType == 8)
            out.extraSegments.push_back(segmentOf(m));
    }
}

// Expects the stream at the start of the JPEG again, since the header is parsed afresh, and the
// unscaled width and height from readHeader. At scale 8 a width of 1001 becomes (1001 + 7) / 8 =
// 126.
imaging::Image JPEGCodec::decodePixels(InputStream& stream, int width, int height, int colourType, int scale) {
    // Ceiling division, as libjpeg sizes a scaled picture.
    auto scaled = [scale](int length) { return (length + scale - 1) / scale; };
    const int channels = colourType == 0 ? 1 : colourType == 2 ? 3 : 4;
    imaging::Image pixels = imaging::Image::allocate(scaled(width), scaled(height), channels);
    if (!pixels)
        throw std::u16string(u"Out of memory");
    // Segments are skipped this time, also those between the scans of a progressive picture.
    Decompress d;
    // A colour type other than the expected one is refused before any pixel is read, because the
    // channel count of the allocated image depends on it.
    if (readHeaderStep(d, stream, false) != headerOk || d.colourType != colourType ||
        !readPixels(d, scale, pixels))
        throw d.scans.exceeded() ? kTooManyScans : std::u16string(u"JPEG read error");
    return pixels;
}

// Walks the raw bytes without libjpeg, so the segments can be weighed before it stores them.
void JPEGCodec::countMetadata(const std::uint8_t* data, std::size_t size, MetadataBudget& budget) {
    if (size < 2 || data[0] != 0xFF || data[1] != 0xD8) // start of image
        return;
    std::size_t pos = 2;
    while (pos < size && data[pos] == 0xFF) {
        while (pos < size && data[pos] == 0xFF) // fill bytes
            ++pos;
        if (pos >= size)
            return;
        const int marker = data[pos++];
        if (marker == 0xDA || marker == 0xD9) // start of scan, end of image
            return;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) // no length
            continue;
        if (size - pos < 2)
            return;
        // The length is big-endian and includes its own two bytes. For FF E1 00 10 it is 16: the
        // budget is charged 14 and pos moves on by 16. A length running past the data is still
        // charged in full, and the loop condition then ends the walk.
        const std::size_t length = std::size_t(data[pos]) << 8 | data[pos + 1];
        if (length < 2)
            return;
        if ((marker >= JPEG_APP0 && marker <= JPEG_APP0 + 15) || marker == JPEG_COM)
            if (!budget.take(length - 2))
                return;
        pos += length;
    }
}

// Gathers the segments and settings in locals, then hands them to encodeSteps as plain pointers. A
// stream's own exception reaches the caller unchanged; other failures become the write error.
void JPEGCodec::encode(IJPEGCompressData& picture) {
    const int level = picture.getJPEGQualityLevel();
    // A positive level overrides the quality factor: level 3 gives 35 and level 9 gives 95.
    const int quality = level > 0 ? 10 * level + 5 : std::max(picture.getQualityFactor(), 0);

    // Segments after the header in the order they are written; marker -1 stands for the profile.
    std::vector<RawSegment> segments;
    // Extra segments are written whatever getKeepMetadata says; it governs only the kept ones.
    for (const JPEGSegment& s : extraSegments_)
        segments.push_back({s.marker, s.payload->data(), static_cast<unsigned>(s.payload->size())});
    segments.push_back({-1, nullptr, 0});
    if (picture.getKeepMetadata())
        for (const JPEGSegment& s : keptSegments_)
            segments.push_back({s.marker, s.payload->data(), static_cast<unsigned>(s.payload->size())});
    // Declared outside the block because segments keeps a pointer to its bytes until the encoding
    // is done.
    std::vector<std::uint8_t> tagSegment;
    if (tag_ != nullptr) {
        // The level is stored in the caller's tag, while the tagged flag is set only in the copy
        // that goes into the file.
        tag_->setQualityLevel(level);
        ImageTagData tag = *tag_;
        tag.setTagged(true);
        tagSegment = {'T', 'R', 'M', 'A', 0};
        tagSegment.insert(tagSegment.end(), tag.data(), tag.data() + tag.size());
        segments.push_back({JPEG_APP0, tagSegment.data(), static_cast<unsigned>(tagSegment.size())});
    }

    const std::vector<std::vector<std::uint32_t>> tables = picture.getQuantisationTables();
    EncodeJob job{};
    job.pixels = picture.getPixels();
    job.width = picture.getWidth();
    job.height = picture.getHeight();
    job.stride = picture.getStride();
    job.colourType = picture.getColourType();
    job.tables = &tables;
    job.quality = quality;
    job.linearScale = picture.getLinearScale();
    job.subsampling = picture.getSubsampling();
    job.optimiseCoding = picture.getOptimiseCoding();
    job.segments = segments.data();
    job.segmentCount = segments.size();
    job.profile = picture.getColourProfile();
    job.profileLength = static_cast<unsigned>(std::max(picture.getColourProfileLength(), 0));

    Compress c;
    c.dest.stream = picture.getOutputStream();
    if (c.dest.stream == nullptr || job.pixels == nullptr || !encodeSteps(c, job)) {
        if (c.dest.failure)
            std::rethrow_exception(c.dest.failure);
        throw std::u16string(u"JPEG write error");
    }
}
