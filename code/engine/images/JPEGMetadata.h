// A JPEG's Exif, IPTC, XMP and comment, carried across re-encoding through Exiv2. Exiv2's own
// failures leave as the wide text u"JPEG metadata error" (so one bad picture fails alone).
#pragma once

#include <memory>

class InputStream;
class TempFile;

class JPEGMetadata {
public:
    JPEGMetadata();
    virtual ~JPEGMetadata();
    JPEGMetadata(const JPEGMetadata&) = delete;
    JPEGMetadata& operator=(const JPEGMetadata&) = delete;

    // Reads the metadata of the JPEG from the stream's position to its end.
    void read(InputStream& stream);
    // Writes the metadata read before into the newly encoded JPEG in file (rewritten in place).
    void write(TempFile& file);

private:
    struct Source;
    std::unique_ptr<Source> source_;
};
