#include "engine/records/Record.h"

#include "engine/errors/Exception.h"
#include "engine/records/ExactIO.h"
#include "engine/records/LittleEndian.h"
#include "engine/streams/FileStreams.h"
#include "engine/streams/StreamDecorators.h"
#include "engine/streams/ZlibStreams.h"

namespace {

[[noreturn]] void overrun() {
    throw IOException(new StringErrorDetail(u"Record length overrun"));
}

} // namespace

Record::Record(std::uint32_t headerWord, std::uint32_t length, const std::uint8_t* body)
    : versionInstance_(static_cast<std::uint16_t>(headerWord)),
      type_(static_cast<std::uint16_t>(headerWord >> 16)), length_(length), replacementBody_(body),
      replacementSize_(length) {}

void Record::readHeader(InputStream& stream) {
    std::uint8_t h[kHeaderSize];
    readExact(stream, h, kHeaderSize, u"Error reading record header");
    versionInstance_ = le::u16(h);
    type_ = le::u16(h + 2);
    length_ = le::u32(h + 4);
    bodyPosition_ = stream.tell();
    processed_ = false;
    replacementFile_.reset();
    replacementBody_ = nullptr;
    replacementSize_ = 0;
    sizePrefix_ = 0;
}

void Record::readHeaderAt(InputStream& stream, std::uint32_t position) {
    stream.seek(static_cast<std::int32_t>(position), 0);
    readHeader(stream);
}

void Record::setReplacementBody(const std::uint8_t* body, std::uint32_t size) {
    replacementBody_ = body;
    replacementSize_ = size;
}

TempFile& Record::replacementFile() {
    if (!replacementFile_)
        replacementFile_ = std::make_shared<TempFile>();
    return *replacementFile_;
}

bool Record::compressReplacementFile() {
    if (!replacementFile_)
        return false;
    try {
        auto compressed = std::make_shared<TempFile>();
        {
            FileInputStream in(replacementFile_->getPath());
            TempFileOutputStream file(*compressed);
            ZlibOutputStream out(&file);
            copyStream(in, out);
            out.close();
        }
        replacementFile_ = std::move(compressed);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

std::uint32_t Record::write(trmaengine::OutputStream& out, InputStream& source, bool withBody,
                            std::uint32_t base, std::uint32_t length) {
    std::uint32_t h = 0;
    if (base == 0) {
        std::uint8_t header[kHeaderSize];
        le::put16(header, versionInstance_);
        le::put16(header + 2, type_);
        le::put32(header + 4, length_);
        out.write(header, kHeaderSize);
        h = kHeaderSize;
    }
    if (!withBody || isContainer())
        return h;
    if (length != 0 && length < h)
        overrun();
    const std::uint32_t n = length != 0 ? length - h : length_;
    if (replacementBody_) {
        // A piece of a rebuilt body (base is how much of it was written before) comes from its place.
        if (std::uint64_t(base) + n > replacementSize_)
            overrun();
        out.write(replacementBody_ + base, n);
    } else if (replacementFile_) {
        if (instance() == 1) {
            std::uint8_t prefix[4];
            le::put32(prefix, sizePrefix_);
            out.write(prefix, 4);
        }
        FileInputStream in(replacementFile_->getPath());
        copyStream(in, out);
    } else {
        copyExact(source, std::uint64_t(base) + bodyPosition_, n, out, u"Record length overrun");
    }
    return h + n;
}
