// "[Content_Types].xml": knows which picture Defaults and whether the custom-properties Override
// are declared, and appends missing ones at most once. Nothing is written until save().
#pragma once

#include <string>
#include <vector>

#include "engine/ooxml/XMLPart.h"

class ContentTypes : public XMLPart {
public:
    explicit ContentTypes(ZipCompression& zip);

    // Extracts, parses and reads the entries on the first call only.
    void ensureLoaded();

    bool hasJpegDefault();
    bool hasPngDefault();
    bool hasGifDefault();
    bool hasTiffDefault();
    bool hasEmfDefault();
    bool hasCustomPropertiesOverride();

    void addJpegDefault();
    void addPngDefault();
    void addGifDefault();
    void addTiffDefault();
    void addEmfDefault();
    // Appends the Override for the part name as given (with its leading "/") unless one is declared.
    void addCustomPropertiesOverride(const std::u16string& partName);

    // Unconditional appends; parent null means the root element.
    void addDefault(const std::u16string& extension, const std::u16string& contentType);
    void addOverride(const std::u16string& partName, const std::u16string& contentType,
                     xercesc::DOMElement* parent = nullptr);
    // Removes the Overrides of the parts (names without the leading "/", compared without regard
    // to ASCII case as part names are); true when one was there.
    bool removeOverrides(const std::vector<std::u16string>& partNames);

private:
    void addImageDefault(bool& flag, const char16_t* extension, const char16_t* contentType);
    xercesc::DOMElement* root();

    bool hasJpeg_ = false;
    bool hasGif_ = false;
    bool hasTiff_ = false;
    bool hasPng_ = false;
    bool hasEmf_ = false;
    bool hasCustomProperties_ = false;
};

// Deletes the parts' entries from the package and then the Overrides that declared them, so no
// content type is left for a part that is gone; the content types are read and saved once.
void deleteParts(ZipCompression& zip, const std::vector<std::u16string>& partNames);
