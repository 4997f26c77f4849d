// The scale a shape group applies to the shapes inside it: the group's anchor over its own
// coordinate rectangle (FSPGR), read from the group's first shape ([MS-ODRAW] OfficeArtSpgrContainer).
#pragma once

#include <cstddef>

class IClientAnchorReader;
class InputStream;
class RecordList;

struct GroupScale {
    double x = 1.0;
    double y = 1.0;
};

// For the SpgrContainer at position: the records after it must be its shape's SpContainer, FSPGR
// (RecordTypeException, RecordSizeException, IOException "Short read getting FSPGR") and FSP
// ("Short read getting FSP"). A patriarch (top group) scales by 1. Otherwise the shape's first
// ChildAnchor (16 bytes) or ClientAnchor (read by the host's reader) gives the anchor; without
// either in the shape, the host's anchor kept outside the drawing (Word writers may leave a top
// group's ClientAnchor out), and without that too the group scales by 1. A group coordinate
// rectangle without width or height scales that axis by 1.
GroupScale readGroupScale(InputStream& stream, const RecordList& records, std::size_t position,
                          IClientAnchorReader& anchorReader);
