// One record of the formats that share the 8-byte record header ([MS-PPT] 2.3.1, [MS-ODRAW] 2.1.1):
// the PowerPoint records and the Office drawing records of PowerPoint, Word and Excel.
//
// A record holds its header and where its body lies in the stream it was read from; bodies are not
// loaded but copied from the source when written. A rebuilt record takes its body from memory it
// does not own (a replacement body) or from a temporary file it owns (a replacement file).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/streams/TempFile.h"

class InputStream;
namespace trmaengine {
class OutputStream;
}

class Record {
public:
    static constexpr std::uint32_t kHeaderSize = 8;
    // A container has version 0xF, except this type, which is an atom whatever its version.
    static constexpr std::uint16_t kAtomWithContainerVersion = 0x0428;

    Record() = default;
    // A rebuilt record: header word (version and instance in the low 16 bits, type in the high 16
    // bits) and length; its body is the `length` bytes at `body`, which must stay valid and hold
    // them until the record is written.
    Record(std::uint32_t headerWord, std::uint32_t length, const std::uint8_t* body);
    ~Record();
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;

    // Reads the header at the stream's position; the body starts where the stream is then. Clears
    // the processed flag, the replacements and the size prefix. A short stream throws
    // IOException ("Error reading record header") or the stream's own failure.
    void readHeader(InputStream& stream);
    void readHeaderAt(InputStream& stream, std::uint32_t position);

    std::uint32_t headerSize() const { return kHeaderSize; }
    std::uint16_t type() const { return type_; }
    std::uint32_t length() const { return length_; }
    std::uint16_t instance() const { return static_cast<std::uint16_t>(versionInstance_ >> 4); }
    std::uint16_t version() const { return versionInstance_ & 0xF; }
    bool isContainer() const { return version() == 0xF && type_ != kAtomWithContainerVersion; }
    std::uint32_t bodyPosition() const { return bodyPosition_; }
    // End of the body in its stream (64-bit: a hostile length may pass 4 GiB).
    std::uint64_t bodyEnd() const { return std::uint64_t(bodyPosition_) + length_; }
    // Nesting level given by RecordList::assignDepths: 1 at the top, one more per enclosing
    // container; atoms carry the level they sit at too (0 until assigned).
    std::int32_t depth() const { return depth_; }
    bool isProcessed() const { return processed_; }

    void setLength(std::uint32_t length) { length_ = length; }
    // Keeps the version.
    void setInstance(std::uint16_t instance) {
        versionInstance_ = static_cast<std::uint16_t>((versionInstance_ & 0xF) | (instance << 4));
    }
    // Keeps the instance.
    void setVersion(std::uint16_t version) {
        versionInstance_ = static_cast<std::uint16_t>((versionInstance_ & ~0xF) | (version & 0xF));
    }
    // Depths stay far below 2^15 (RecordList::kMaxDepth).
    void setDepth(std::int32_t depth) { depth_ = static_cast<std::int16_t>(depth); }
    void setProcessed(bool processed) { processed_ = processed; }
    void setSizePrefix(std::uint32_t prefix) { replacement().sizePrefix = prefix; }

    // The body comes from `size` bytes of memory the caller keeps valid until the record is written.
    void setReplacementBody(const std::uint8_t* body, std::uint32_t size);
    bool hasReplacementBody() const { return replacement_ && replacement_->body; }
    // The record's own temporary file, made empty on first use; once it exists it is the body.
    TempFile& replacementFile();
    bool hasReplacementFile() const { return replacement_ && replacement_->file; }
    // Deletes the file: the body comes from the source again.
    void releaseReplacementFile() {
        if (replacement_)
            replacement_->file.reset();
    }
    // Deflates the replacement file (zlib, default level) into a new file that replaces it. False
    // (and the old file kept) on any failure.
    bool compressReplacementFile();

    // Writes the header when base is 0, then (withBody, atoms only) the body: length - 8 bytes of
    // it when length is not 0, else all of it. The body is the replacement body, else the
    // replacement file (preceded by the 4-byte size prefix when the instance is 1), else the
    // bytes at base + body position of source, copied in pieces. Returns the bytes counted as
    // written (header + body length). A body that the source does not hold throws IOException
    // before any of it is written.
    std::uint32_t write(trmaengine::OutputStream& out, InputStream& source, bool withBody,
                        std::uint32_t base = 0, std::uint32_t length = 0);

private:
    // What only rebuilt records need, kept apart: a stream's records are millions, read as they
    // are, and each is only as large as its header fields. Rebuilt ones may be millions too (the
    // entries of a picture store): kept small as well.
    struct Replacement {
        std::unique_ptr<TempFile> file;
        const std::uint8_t* body = nullptr;
        std::uint32_t size = 0;
        std::uint32_t sizePrefix = 0;
    };
    Replacement& replacement();

    std::uint32_t bodyPosition_ = 0;
    std::uint32_t length_ = 0;
    std::uint16_t versionInstance_ = 0;
    std::uint16_t type_ = 0;
    std::int16_t depth_ = 0;
    bool processed_ = false;
    std::unique_ptr<Replacement> replacement_;
};
