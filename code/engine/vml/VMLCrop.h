// Crop values of a VML v:imagedata (cropleft, croptop, cropright, cropbottom): fractions of the
// picture cut away at each side. Shared by the presentation, document and workbook handlers.
#pragma once

#include <string>

#include <xercesc/dom/DOMElement.hpp>

#include "engine/picture/QVRectangle.h"

namespace vml {

// One crop value as VML writes it: "6554f" is 6554/65536, "50%" is 0.5, a plain number such as
// "0.25" is that fraction. Blanks around the value are ignored; anything without a number is 0,
// and so is a value that is not finite.
double parseVMLCropValue(const std::u16string& text);

// The four crop attributes (no namespace) of the element; an absent one is 0. A crop that leaves
// nothing of the picture visible (left + right or top + bottom at least 1) cannot be what the
// picture shows and reads as no crop at all.
QVRectangle readVMLCrop(const xercesc::DOMElement* imagedata);

} // namespace vml
