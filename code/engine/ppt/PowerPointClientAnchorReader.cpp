/*
 * Reads a shape's anchor from eight little-endian bytes, swapping the first two values because the
 * stream holds top before left.
 */
#include "engine/ppt/PowerPointClientAnchorReader.h"

#include "engine/records/ExactIO.h"
#include "engine/records/LittleEndian.h"

QVIntRectangle PowerPointClientAnchorReader::read(InputStream& stream, std::int32_t) {
    std::uint8_t b[kAnchorSize];
    readExact(stream, b, kAnchorSize, u"Short read getting PowerPointClientAnchor");
    return QVIntRectangle(le::i16(b + 2), le::i16(b), le::i16(b + 4), le::i16(b + 6));
}
