// One-line texts of PDF objects and colour spaces, shared by the optimisation log, the
// re-encoder and the diagnostic exports. Library errors pass on (pdflib::Error).
#pragma once

#include <string>

namespace pdflib {
class ColorSpace;
class Object;
} // namespace pdflib

// "Null", 12, 1.500000, true, /Name, (string), << /Key value >>, [1 2 3], "Stream", "Unknown".
// Indirect objects show their values; an object met again inside itself shows as "n g R", and
// nesting stops at a depth no real file needs ("...").
std::string cosObjectToText(const pdflib::Object& object);

// The family name, "ICCBased[n]" with the component count, and for an Indexed space
// "Indexed(" + the base's text + ")".
std::string colorSpaceToText(const pdflib::ColorSpace& space);
