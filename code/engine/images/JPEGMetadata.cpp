// Only this file includes Exiv2.
#include "engine/images/JPEGMetadata.h"

#include <mutex>
#include <string>

#include <exiv2/exiv2.hpp>

#include "engine/streams/FileStreams.h"
#include "engine/streams/StreamDecorators.h"
#include "engine/streams/TempFile.h"
#include "platform/os/Files.h"

namespace {

const std::u16string kMetadataError = u"JPEG metadata error";

// Exiv2's XMP toolkit must be set up once per process, and its log would go to stderr.
void initialiseExiv2() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
    });
}

} // namespace

struct JPEGMetadata::Source {
    Exiv2::Image::AutoPtr image;
};

JPEGMetadata::JPEGMetadata() = default;
JPEGMetadata::~JPEGMetadata() = default;

void JPEGMetadata::read(InputStream& stream) {
    initialiseExiv2();
    TempFile copy;
    {
        TempFileOutputStream out(copy);
        copyStream(stream, out);
        out.close();
    }
    try {
        auto source = std::make_unique<Source>();
        source->image = Exiv2::ImageFactory::open(os::nativePath(copy.getPath()));
        source->image->readMetadata();
        // The image object keeps the parsed metadata; its file is no longer needed.
        source_ = std::move(source);
    } catch (const std::exception&) {
        throw kMetadataError;
    }
}

void JPEGMetadata::write(TempFile& file) {
    if (!source_ || source_->image.get() == nullptr)
        return;
    initialiseExiv2();
    try {
        Exiv2::Image::AutoPtr target = Exiv2::ImageFactory::open(os::nativePath(file.getPath()));
        target->readMetadata();
        const Exiv2::Image& from = *source_->image;
        target->setComment(from.comment());
        target->setExifData(from.exifData());
        target->setIptcData(from.iptcData());
        target->setXmpData(from.xmpData());
        if (!from.xmpPacket().empty()) {
            // The packet as it was, when Exiv2 can parse it; else what it could read of it.
            try {
                target->setXmpPacket(from.xmpPacket());
                target->writeXmpFromPacket(true);
            } catch (const Exiv2::AnyError&) {
                target->setXmpData(from.xmpData());
            }
        }
        target->writeMetadata();
    } catch (const std::exception&) {
        throw kMetadataError;
    }
}
