// One Office Open XML package embedded in another: the embedded part, the file it was extracted
// into and the file that receives the optimised package. Shared between the part handler that
// found it and the package's list; both files are deleted when the last owner lets go.
#pragma once

#include <cstdint>
#include <string>

#include "engine/picture/QVRectangle.h"
#include "engine/streams/TempFile.h"

struct NestedInfo {
    std::u16string partName;
    TempFilePtr sourceFile;
    TempFilePtr outputFile;
    // Where a workbook shows the embedded document: position among the sheet's oleObject
    // elements, the sheet part and the bounds in inches. Unused by other packages.
    std::int32_t zOrder = 0;
    std::u16string sheetPartName;
    QVRectangle bounds;
};
