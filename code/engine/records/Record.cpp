/*
 * Reads record headers, holds replacement bodies and writes records out. A record read from a
 * stream is only its header and body position until a setter or replacementFile() creates its
 * Replacement, and write() takes the body from there or else from the source. That source must be
 * the stream the header was read from, as bodyPosition_ counts in it.
 */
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

// A headerWord of 0xF00B0033 gives type 0xF00B, instance 3 and version 3.
Record::Record(std::uint32_t headerWord, std::uint32_t length, const std::uint8_t* body)
    : length_(length), versionInstance_(static_cast<std::uint16_t>(headerWord)),
      type_(static_cast<std::uint16_t>(headerWord >> 16)) {
    setReplacementBody(body, length);
}

Record::~Record() = default;

Record::Replacement& Record::replacement() {
    if (!replacement_)
        replacement_ = std::make_unique<Replacement>();
    return *replacement_;
}

void Record::readHeader(InputStream& stream) {
    std::uint8_t h[kHeaderSize];
    // A short read throws here, before any member has changed.
    readExact(stream, h, kHeaderSize, u"Error reading record header");
    versionInstance_ = le::u16(h);
    type_ = le::u16(h + 2);
    length_ = le::u32(h + 4);
    bodyPosition_ = stream.tell();
    processed_ = false;
    replacement_.reset();
}

void Record::readHeaderAt(InputStream& stream, std::uint32_t position) {
    stream.seek(static_cast<std::int32_t>(position), 0);
    readHeader(stream);
}

void Record::setReplacementBody(const std::uint8_t* body, std::uint32_t size) {
    replacement().body = body;
    replacement().size = size;
}

TempFile& Record::replacementFile() {
    std::unique_ptr<TempFile>& file = replacement().file;
    if (!file)
        file = std::make_unique<TempFile>();
    return *file;
}

bool Record::compressReplacementFile() {
    if (!hasReplacementFile())
        return false;
    try {
        auto compressed = std::make_unique<TempFile>();
        {
            // The inner block ends these streams before the old file is let go. Until the move
            // below, a failure leaves replacement_->file as it was.
            FileInputStream in(replacement_->file->getPath());
            TempFileOutputStream file(*compressed);
            ZlibOutputStream out(&file);
            copyStream(in, out);
            out.close();
        }
        replacement_->file = std::move(compressed);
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
    // A container writes only its header: its contents are records of their own.
    if (!withBody || isContainer())
        return h;
    if (length != 0 && length < h)
        overrun();
    // length counts the header in the first piece only. For a body of 100 bytes, base 0 with
    // length 58 writes 8 + 50 bytes, then base 50 with length 50 writes the rest.
    const std::uint32_t n = length != 0 ? length - h : length_;
    if (hasReplacementBody()) {
        // A piece of a rebuilt body (base is how much of it was written before) comes from its place.
        if (std::uint64_t(base) + n > replacement_->size)
            overrun();
        out.write(replacement_->body + base, n);
    } else if (hasReplacementFile()) {
        // The file is copied whole, whatever base and length say, and its size is not measured:
        // length_ must already count it and the prefix.
        if (instance() == 1) {
            std::uint8_t prefix[4];
            le::put32(prefix, replacement_->sizePrefix);
            out.write(prefix, 4);
        }
        FileInputStream in(replacement_->file->getPath());
        copyStream(in, out);
    } else {
        copyExact(source, std::uint64_t(base) + bodyPosition_, n, out, u"Record length overrun");
    }
    return h + n;
}
