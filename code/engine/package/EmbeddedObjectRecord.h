// One embedded OLE object of a package part, with the preview picture that shows it. Each part
// handler fills the fields its format has; the others stay empty, 0 or false.
#pragma once

#include <cstdint>
#include <string>

#include "engine/package/PictureUse.h"
#include "engine/picture/QVRectangle.h"

struct EmbeddedObjectRecord {
    // The object's preview picture (media part, relationship id and owning part of the preview,
    // locator, picture type, picture index, placement index).
    PictureUse preview;
    // The part that holds the object element (presentations and workbooks; the sheet part of a
    // workbook object).
    std::u16string objectOwningPartName;
    // Target text of the preview's relationship as written, unresolved.
    std::u16string previewTargetText;
    // The embedded object's part; empty when its relationship id has no target.
    std::u16string objectTarget;
    // r:id of the object element (p:oleObj, o:OLEObject or oleObject).
    std::u16string objectRelationshipId;
    // The VML drawing part that holds the object's shape (workbooks).
    std::u16string vmlPartName;
    // Id of the object's VML shape.
    std::u16string shapeId;
    // id and name of the frame's p:cNvPr (presentations).
    std::u16string frameId;
    std::u16string frameName;
    // noChangeAspect of the frame's locks; "1" when the frame has none (presentations).
    std::u16string aspectLockText;
    // The frame's a:off and a:ext values, decimal EMU as written (presentations).
    std::u16string offsetX;
    std::u16string offsetY;
    std::u16string extentCx;
    std::u16string extentCy;
    // Index of the object element among the elements of its kind in its part.
    std::int32_t zOrder = 0;
    // Left, top, right, bottom in inches from the VML shape's style (workbooks).
    QVRectangle bounds;
    // The object stays an object even when flattening is on.
    bool keepAsObject = false;
    // Crop fractions (left, top, right, bottom) of the preview.
    QVRectangle previewCrop;
    // Shown as an icon, or a package object.
    bool shownAsIcon = false;
    // An Acrobat document.
    bool acrobat = false;
};
