// The engine's JPEG layer over libjpeg-turbo: decoding a stream into pixels with the segments a
// re-encoding keeps, and encoding any IJPEGCompressData. libjpeg's fatal errors come back here
// (setjmp per call) and leave as u"JPEG read error" or u"JPEG write error"; stream failures inside
// libjpeg end the same way.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/images/IJPEGCompressData.h"
#include "engine/images/ImageTagData.h"
#include "engine/images/JPEGSegment.h"
#include "platform/imaging/Image.h"

class InputStream;

// What decoding yields: colour type 0 (grey), 2 (RGB) or 8 (CMYK) with 1, 3 or 4 channels.
struct DecodedJPEG {
    int width = 0;
    int height = 0;
    int colourType = 0;
    imaging::Image pixels;
    std::shared_ptr<const std::vector<std::uint8_t>> profile;
    ImageTagData tag;
    JPEGSegmentList keptSegments;  // APP1 "Exif\0\0" and APP2 "FPXR\0", in file order
    JPEGSegmentList extraSegments; // APP13 of CMYK and YCCK pictures
};

class JPEGCodec {
public:
    // tag may be null (no tag written); it is not owned and receives the quality level.
    JPEGCodec(JPEGSegmentList extraSegments, JPEGSegmentList keptSegments, ImageTagData* tag);
    virtual ~JPEGCodec();

    // Writes the picture to its output stream.
    void encode(IJPEGCompressData& picture);

    // Refuses pictures of more than maxPixels pixels (u"Picture too large") before decoding them.
    static void decode(InputStream& stream, DecodedJPEG& out, std::int64_t maxPixels);

private:
    JPEGSegmentList extraSegments_;
    JPEGSegmentList keptSegments_;
    ImageTagData* tag_;
};
