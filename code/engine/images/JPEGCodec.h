// The engine's JPEG layer over libjpeg-turbo: decoding a stream into pixels with the segments a
// re-encoding keeps, and encoding any IJPEGCompressData. libjpeg's fatal errors come back here
// (setjmp per call) and leave as u"JPEG read error" or u"JPEG write error"; stream failures inside
// libjpeg end the same way. A picture stored in more scans than any encoder writes is refused as
// it is decoded, with kTooManyScans.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/images/IJPEGCompressData.h"
#include "engine/images/ImageTagData.h"
#include "engine/images/JPEGSegment.h"
#include "platform/imaging/Image.h"

class Exception;
class InputStream;

class MetadataBudget;

// What the header of a JPEG yields: colour type 0 (grey), 2 (RGB) or 8 (CMYK), decoded later with
// 1, 3 or 4 channels.
struct JPEGHeader {
    int width = 0;
    int height = 0;
    int colourType = 0;
    std::shared_ptr<const std::vector<std::uint8_t>> profile;
    ImageTagData tag;
    JPEGSegmentList keptSegments;  // APP1 "Exif\0\0" and APP2 "FPXR\0", in file order
    JPEGSegmentList extraSegments; // APP13 of CMYK and YCCK pictures
};

class JPEGCodec {
public:
    static const std::u16string kTooManyScans;
    // The failure is a picture refused with kTooManyScans.
    static bool isTooManyScans(const Exception& failure);

    // tag may be null (no tag written); it is not owned and receives the quality level.
    JPEGCodec(JPEGSegmentList extraSegments, JPEGSegmentList keptSegments, ImageTagData* tag);
    virtual ~JPEGCodec();

    // Writes the picture to its output stream.
    void encode(IJPEGCompressData& picture);

    // Reads the header and the segments before the image data; refuses pictures of more than
    // maxPixels pixels (u"Picture too large").
    static void readHeader(InputStream& stream, JPEGHeader& out, std::int64_t maxPixels);
    // Decodes the pixels of a JPEG whose header was read, at 1 / scale of its size (scale 1, 2, 4
    // or 8, libjpeg's scaled inverse DCT): ceil(width / scale) x ceil(height / scale) pixels.
    // Throws kTooManyScans past jpegscans::kMaxScans.
    static imaging::Image decodePixels(InputStream& stream, int width, int height, int colourType, int scale);
    // Counts the application and comment segments before the image data into the budget. Stops at
    // the first thing that is not a well-formed segment: libjpeg judges the rest.
    static void countMetadata(const std::uint8_t* data, std::size_t size, MetadataBudget& budget);

private:
    JPEGSegmentList extraSegments_;
    JPEGSegmentList keptSegments_;
    ImageTagData* tag_;
};
