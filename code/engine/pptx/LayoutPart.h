// A slide layout part asked for the geometry of its placeholders: a picture that fills a slide's
// placeholder often has no transform of its own and is shown where the layout's placeholder shape
// with the same type and idx is.
#pragma once

#include <string>

#include <xercesc/dom/DOMElement.hpp>

#include "engine/ooxml/XMLPart.h"
#include "engine/picture/QVRectangle.h"

// The "type" and "idx" attributes of a p:ph, each empty when absent; compared exactly.
struct PlaceholderKey {
    std::u16string type;
    std::u16string idx;
    bool operator==(const PlaceholderKey&) const = default;
};

class LayoutPart : public XMLPart {
public:
    LayoutPart(std::u16string partName, ZipCompression& zip);

    // The first p:ph below the node (any depth), or null.
    static xercesc::DOMElement* findPlaceholder(const xercesc::DOMNode* node);
    static std::u16string placeholderIdx(const xercesc::DOMNode* node);
    static std::u16string placeholderType(const xercesc::DOMNode* node);
    static PlaceholderKey placeholderKey(const xercesc::DOMNode* node);
    // Inches from the first a:off below the node whose parent is an "xfrm" and the first a:ext
    // beside it; the zero rectangle when there is none, when the a:ext is missing or when a value
    // is not a finite number.
    static QVRectangle xfrmRect(const xercesc::DOMNode* node);

    // The rectangle of the first placeholder p:sp of the layout (group members included) whose
    // placeholder has the key; the zero rectangle when none has. Loads the part on first use.
    QVRectangle placeholderRect(const PlaceholderKey& key);
};
