// "WordDocument": the text, the property pages, the BLIPs of the picture store, and the FIB.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/doc/FileInfoBlock.h"
#include "engine/doc/WordStream.h"

class OLEStorage;

class MainStream : public WordStream {
public:
    // Opens "WordDocument" (IOException "Error opening stream [WordDocument]") and reads the FIB.
    explicit MainStream(OLEStorage& source);

    const FileInfoBlock& fib() const { return *fib_; }
    std::uint32_t rglw(std::uint32_t index) const { return fib_->rglw(index); }
    std::uint32_t fcLcb(std::uint32_t index) const { return fib_->fcLcb(index); }
    std::uint32_t fcMin() const { return fib_->fcMin(); }
    int whichTableStream() const { return fib_->whichTableStream(); }
    std::int16_t magicRevised() const { return static_cast<std::int16_t>(fib_->rgw(1)); }

    // Positioned write of cbMac (rglw[0]) on the output side.
    void writeCbMac(std::uint32_t value);
    // The drawing group grew or shrank by delta: lcbDggInfo follows, and every table-stream
    // offset behind fcDggInfo moves with it (all pairs, not only the first 136).
    void shiftOffsetsAfterDrawingGroup(std::int64_t delta);

private:
    std::unique_ptr<FileInfoBlock> fib_;
};
