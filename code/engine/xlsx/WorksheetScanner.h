// Reads what the workbook driver needs of a worksheet (or chartsheet) part without holding the
// whole sheet in memory: sheets can be hundreds of megabytes of cell data, and only a few elements
// matter here. The part is streamed once; the result is the same as looking the elements up in a
// DOM of the part.
//
// The XML platform must be up. Parse failures (not well-formed, elements nested too deeply, entity
// expansion) throw qvXMLException; an unreadable file throws qvXMLException too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace spreadsheetml {
inline constexpr char16_t kMainNs[] = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr char16_t kDrawingNs[] = u"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
} // namespace spreadsheetml

// One oleObject element of the sheet (spreadsheetml namespace), in document order.
struct SheetOleObject {
    // Local name of the parent element ("oleObjects", "Choice", "Fallback", ...).
    std::u16string parentLocalName;
    std::u16string relationshipId; // r:id
    std::u16string shapeId;        // shapeId, as written
    std::u16string dvAspect;
    std::u16string progId;
};

struct WorksheetScan {
    // r:id of every drawing element (spreadsheetml namespace), in document order.
    std::vector<std::u16string> drawingIds;
    std::vector<SheetOleObject> oleObjects;
};

// Streams the part file at the path.
WorksheetScan scanWorksheet(const std::u16string& path);
