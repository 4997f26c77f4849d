// One entry of a drawing group's picture store ([MS-ODRAW] OfficeArtFBSE): the 36-byte FBSE body,
// where it was read, the BLIP type, and the stored picture it names (a Blip, owned by the host).
#pragma once

#include <array>
#include <cstdint>

class Blip;
class InputStream;
class OLEStream;
namespace trmaengine {
class OutputStream;
}

class FileBlipStoreEntry {
public:
    static constexpr std::uint32_t kBodySize = 36;
    static constexpr std::uint32_t kNoDelay = 0xFFFFFFFF;
    // Where cbName lies in the body.
    static constexpr std::size_t kNameLengthOffset = 33;
    // BLIP types of btWin32 and btMacOS.
    static constexpr std::uint8_t kTypeJPEG = 5;
    static constexpr std::uint8_t kTypePNG = 6;

    FileBlipStoreEntry() = default;
    ~FileBlipStoreEntry() = default;

    // Reads the body at the stream's position (which becomes the body position); a short stream
    // throws IOException.
    void read(InputStream& stream);
    void readAt(InputStream& stream, std::uint32_t position);
    // Writes the 36 bytes; returns 36.
    std::uint32_t write(trmaengine::OutputStream& out) const;
    // Writes the FBSE header (version 2, instance = BLIP type, length 36) and the body back to
    // where they were read, by positioned writes into the output side of the host stream.
    void writeInPlace(OLEStream& out) const;
    // The 8-byte FBSE header: version 2, instance the kept BLIP type, and length.
    void putHeader(std::uint8_t* header, std::uint32_t length) const;

    // btWin32, btMacOS and cRef non-zero and foDelay not 0xFFFFFFFF.
    bool isInUse() const;
    Blip* blip() const { return blip_; }
    void setBlip(Blip* blip) { blip_ = blip; }
    // Size of the whole BLIP record, its 8-byte header included.
    std::uint32_t getSize() const;
    void setSize(std::uint32_t size);
    // Offset of the BLIP in the delay stream.
    std::uint32_t getDelayOffset() const;
    void setDelayOffset(std::uint32_t offset);
    const std::uint8_t* getUid() const { return body_.data() + 2; }
    void setUid(const std::uint8_t uid[16]);
    // btWin32, btMacOS and the kept BLIP type together.
    void setBlipType(std::uint8_t type);
    // The FBSE header's instance (default 1).
    std::uint16_t blipType() const { return blipType_; }
    void setKeptBlipType(std::uint16_t type) { blipType_ = type; }
    std::uint32_t bodySize() const { return kBodySize; }
    // cbName 0: for a record rebuilt without the name that followed the body.
    void clearName() { body_[kNameLengthOffset] = 0; }
    // The body, valid as long as the entry: rebuilt FBSE records write it from here.
    const std::uint8_t* body() const { return body_.data(); }
    std::uint32_t bodyPosition() const { return bodyPosition_; }

private:
    Blip* blip_ = nullptr;
    std::array<std::uint8_t, kBodySize> body_{};
    std::uint32_t bodyPosition_ = 0;
    std::uint16_t blipType_ = 1;
};
