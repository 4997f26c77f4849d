// A metafile picture of a document. When the metafile does nothing but draw one bitmap, the
// bitmap can be had as a RasterImage, cut to the part that the metafile shows.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/metafile/MetafileReader.h"
#include "engine/streams/FileStreams.h"

class RasterImage;

class Metafile {
public:
    // Copies `size` bytes of the stream into a temporary file and reads every record. Throws the
    // reader's exceptions (InvalidMetafileException, UnexpectedEOFException) and IOException.
    Metafile(InputStream& stream, bool isEMF, std::int32_t size);
    virtual ~Metafile();
    Metafile(const Metafile&) = delete;
    Metafile& operator=(const Metafile&) = delete;

    // The bitmap (owned by the caller), or null when the metafile draws anything else or the
    // bitmap cannot be read. Never throws.
    RasterImage* renderToRasterImage();

private:
    TempFilePtr file_;
    std::unique_ptr<TempFileInputStream> stream_;
    std::unique_ptr<MetafileReader> reader_;
};
