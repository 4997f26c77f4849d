/*
 * Works out how much a group stretches its contents by dividing the group's outer anchor by its
 * inner coordinate rectangle. It steps through the records after the container in their fixed
 * order, checking each before its body is read, then searches the rest of the group's own shape
 * for an anchor. The host's reader supplies anchors in host units and is also the last resort when
 * the shape has none.
 */
#include "engine/officedrawing/GroupScale.h"

#include "engine/errors/Exception.h"
#include "engine/officedrawing/DrawingExceptions.h"
#include "engine/officedrawing/DrawingIds.h"
#include "engine/officedrawing/IClientAnchorReader.h"
#include "engine/records/ExactIO.h"
#include "engine/records/LittleEndian.h"
#include "engine/records/RecordList.h"
#include "engine/streams/InputStream.h"

namespace {

// The position is checked before the record is touched, and the type before the length, so a wrong
// record is reported by its type even if it is also too short.
const Record& expect(const RecordList& records, std::size_t position, std::uint16_t type,
                     std::uint32_t minimum) {
    if (position >= records.size())
        throw Exception(new DamagedFileDetail(u"Unexpected end of records reading Group Container"));
    const Record& r = records[position];
    expectRecordType(type, r.type());
    expectRecordSize(minimum, r.length());
    return r;
}

void readBody(InputStream& stream, const Record& r, std::uint8_t* buffer, std::uint32_t size,
              const char16_t* what) {
    stream.seek(static_cast<std::int32_t>(r.bodyPosition()), 0);
    readExact(stream, buffer, size, what);
}

// The four values are left, top, right and bottom.
QVIntRectangle rectangle(const std::uint8_t* b) {
    return QVIntRectangle(le::i32(b), le::i32(b + 4), le::i32(b + 8), le::i32(b + 12));
}

// An anchor 1440 wide over a group 2880 wide gives 0.5. The zero test keeps an empty axis from
// producing infinity or NaN.
double ratio(std::int64_t anchor, std::int64_t group) {
    return group == 0 ? 1.0 : double(anchor) / double(group);
}

GroupScale scale(const QVIntRectangle& anchor, const QVIntRectangle& group) {
    return {ratio(anchor.width(), group.width()), ratio(anchor.height(), group.height())};
}

} // namespace

GroupScale readGroupScale(InputStream& stream, const RecordList& records, std::size_t position,
                          IClientAnchorReader& reader) {
    // From the container's position, the SpContainer is at +1, the FSPGR at +2 and the FSP at +3.
    const std::size_t shape = position + 1;
    expect(records, shape, odraw::kSpContainer, 0);
    std::uint8_t b[16];
    readBody(stream, expect(records, shape + 1, odraw::kFSPGR, 16), b, 16, u"Short read getting FSPGR");
    const QVIntRectangle group = rectangle(b);
    readBody(stream, expect(records, shape + 2, odraw::kFSP, 8), b, 8, u"Short read getting FSP");
    const std::int32_t shapeId = le::i32(b);
    // Decided before any anchor is looked for, so a top group needs none.
    if (le::u32(b + 4) & odraw::kFlagPatriarch)
        return {};

    // The anchor of the group lies in its own shape, never in a later one.
    const std::size_t last = records.lastOf(shape);
    // The search starts just after the FSP, and last is included.
    for (std::size_t i = shape + 3; i <= last && i < records.size(); ++i) {
        const Record& r = records[i];
        QVIntRectangle anchor;
        if (r.type() == odraw::kChildAnchor && r.length() >= 16) {
            readBody(stream, r, b, 16, u"Short read getting ChildAnchor");
            anchor = rectangle(b);
        } else if (r.type() == odraw::kClientAnchor && r.length() >= reader.anchorSize()) {
            stream.seek(static_cast<std::int32_t>(r.bodyPosition()), 0);
            anchor = reader.read(stream, shapeId);
        } else {
            // An anchor record too short to read lands here as well: it is skipped, and a later
            // one may still serve.
            continue;
        }
        return scale(anchor, group);
    }
    // The shape id read from the FSP is the key to the host's own anchor table.
    if (const auto anchor = reader.anchorOutsideDrawing(shapeId))
        return scale(*anchor, group);
    return {};
}
