// Payload of the picture tag that every JPEG and PNG written by the engine carries (an APP0
// "TRMA\0" segment or a "trMa" chunk). Byte 0 holds flags and the JPEG quality level; the bytes
// after it travel unchanged. A value type: copies are deep.
#pragma once

#include <cstdint>
#include <vector>

class ImageTagData {
public:
    static constexpr std::uint8_t kTagged = 0x01;
    static constexpr std::uint8_t kLosslessOnly = 0x02;
    static constexpr std::uint8_t kNoResampling = 0x04;
    static constexpr std::uint8_t kLeaveUntouched = 0x08;

    ImageTagData() = default;

    // Replaces the payload with a copy of length bytes (length 0 makes it empty).
    void assign(const void* data, std::int32_t length);
    const std::uint8_t* data() const { return bytes_.empty() ? nullptr : bytes_.data(); }
    std::int32_t size() const { return static_cast<std::int32_t>(bytes_.size()); }

    bool hasFlag(std::uint8_t mask) const { return !bytes_.empty() && (bytes_[0] & mask) != 0; }
    bool isTagged() const { return hasFlag(kTagged); }
    bool losslessOnly() const { return hasFlag(kLosslessOnly); }
    bool noResampling() const { return hasFlag(kNoResampling); }
    bool leaveUntouched() const { return hasFlag(kLeaveUntouched); }
    int qualityLevel() const { return bytes_.empty() ? 0 : bytes_[0] >> 4; }

    void ensureFirstByte();
    void setFlag(std::uint8_t mask, bool on);
    void setTagged(bool on) { setFlag(kTagged, on); }
    void setQualityLevel(int level);

private:
    std::vector<std::uint8_t> bytes_;
};
