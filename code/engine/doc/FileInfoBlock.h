// The file information block at the start of "WordDocument" ([MS-DOC] Fib): the fixed FibBase and
// the positions of its three variable arrays. Values are read from the stream on each access.
#pragma once

#include <array>
#include <cstdint>

class MainStream;

class FileInfoBlock {
public:
    static constexpr std::uint32_t kFibBaseSize = 32;
    // fc/lcb pair numbers used by the Word driver.
    enum Pair : std::uint32_t {
        kPlcfBteChpx = 12, kPlcfBtePapx = 13, kPlcfFldMom = 16, kPlcfFldHdr = 17, kPlcfFldFtn = 18,
        kPlcfFldAtn = 19, kDop = 31, kClx = 33, kPlcSpaMom = 40, kPlcSpaHdr = 41, kPlcfFldEdn = 48,
        kDggInfo = 50, kPlcfFldTxbx = 57, kPlcffldHdrTxbx = 59
    };

    // Throws OldVersionException ("Old version of Word") for nFib 104 or less; a FIB whose arrays
    // run past the stream throws IOException.
    explicit FileInfoBlock(MainStream& stream);

    // Value index 2n is the fc of pair n, 2n + 1 its lcb; an index beyond the FIB reads 0.
    std::uint32_t fcLcb(std::uint32_t index) const;
    std::uint32_t fcLcbPosition(std::uint32_t index) const { return rgFcLcbPosition_ + 4 * index; }
    bool hasFcLcb(std::uint32_t index) const { return index < 2u * cbRgFcLcb_; }
    std::uint32_t rglw(std::uint32_t index) const;
    std::uint32_t rglwPosition(std::uint32_t index) const { return rglwPosition_ + 4 * index; }
    std::uint16_t rgw(std::uint32_t index) const;
    std::uint16_t cbRgFcLcb() const { return cbRgFcLcb_; }
    std::uint16_t nFib() const;
    std::uint32_t fcMin() const { return fcMin_; }
    bool isComplex() const { return flags() & 0x0004; }
    bool isEncrypted() const { return flags() & 0x0100; }
    int whichTableStream() const { return (flags() & 0x0200) ? 1 : 0; }

private:
    std::uint16_t flags() const;

    std::array<std::uint8_t, kFibBaseSize> fibBase_{};
    std::uint16_t cbRgFcLcb_ = 0;
    std::uint16_t csw_ = 0;
    std::uint16_t cslw_ = 0;
    std::uint32_t rgwPosition_ = 0;
    std::uint32_t rglwPosition_ = 0;
    std::uint32_t rgFcLcbPosition_ = 0;
    std::uint32_t fcMin_ = 0;
    MainStream& stream_;
};
