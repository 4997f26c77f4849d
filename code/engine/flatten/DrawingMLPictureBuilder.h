// Fills an empty p:pic that has taken the place of an embedded object's graphic frame: the
// DrawingML description of a picture that shows the object's preview at the frame's place and
// size, with the frame's id, name and aspect lock, cropped as the preview was.
#pragma once

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include "engine/package/EmbeddedObjectRecord.h"
#include "engine/picture/QVRectangle.h"

// Appends the children to the picture element. The blip's r:embed is the record's object
// relationship id (re-pointed at the preview image by the caller). The crop (fractions) is written
// into a:srcRect in 1/100000, every side that does not round to 0; negative sides (space around
// the picture) are kept so the slide looks the same. DOM failures pass as qvDOMException.
void buildPresentationPicture(xercesc::DOMDocument* document, xercesc::DOMElement* picture,
                              const EmbeddedObjectRecord& record, const QVRectangle& crop);
