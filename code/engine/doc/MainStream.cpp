/*
 * Opens the stream, builds the FIB on it, and patches single FIB values in the output when the
 * stream's end or the drawing group's size changes.
 */
#include "engine/doc/MainStream.h"

#include "engine/errors/Exception.h"

namespace {

// Pair 87 of a Word 97 FIB holds the file's modification time, not an offset.
constexpr std::uint32_t kNotAnOffset = 2 * 87;

} // namespace

MainStream::MainStream(OLEStorage& source) : WordStream(u"WordDocument") {
    open(source);
    // The FIB reads from this stream in its constructor, so open has to come first.
    fib_ = std::make_unique<FileInfoBlock>(*this);
}

void MainStream::writeCbMac(std::uint32_t value) { writeU32At(value, fib_->rglwPosition(0)); }

void MainStream::shiftOffsetsAfterDrawingGroup(std::int64_t delta) {
    const std::uint32_t dgg = 2 * FileInfoBlock::kDggInfo;
    const std::int32_t fcDgg = static_cast<std::int32_t>(fcLcb(dgg));
    const std::int64_t lcb = std::int64_t(fcLcb(dgg + 1)) + delta;
    if (lcb < 0 || lcb > INT32_MAX)
        throw UnexpectedStructureException(new DamagedFileDetail(u"Drawing group size out of range"));
    writeU32At(static_cast<std::uint32_t>(lcb), fib_->fcLcbPosition(dgg + 1));
    for (std::uint32_t index = 0; fib_->hasFcLcb(index); index += 2) {
        if (index == dgg || index == kNotAnOffset)
            continue;
        const std::int32_t fc = static_cast<std::int32_t>(fcLcb(index));
        // With fcDgg 1000 and delta -200, an fc of 1500 becomes 1300 and one of 800 stays. The
        // comparison is signed, so 0 never moves when fcDgg is positive.
        if (fc > fcDgg)
            writeU32At(static_cast<std::uint32_t>(std::int64_t(fc) + delta), fib_->fcLcbPosition(index));
    }
}
