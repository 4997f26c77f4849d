// One use of a picture part by one element of a package part. The package keeps one list of these
// for all its parts; every use of the same media part shares one picture (picture index) and has
// its own placement in it.
#pragma once

#include <cstdint>
#include <string>

class ZipCompression;

struct PictureUse {
    // The package part that holds the picture (the relationship target as a part name).
    std::u16string mediaPartName;
    // Set only when the picture's format changes on save.
    std::u16string newMediaPartName;
    // The id the element uses (r:embed, r:id or o:relid).
    std::u16string relationshipId;
    // The part that holds the element.
    std::u16string owningPartName;
    // Names the element (see Locator.h).
    std::u16string locator;
    // The element recolours the picture (a:clrChange); such a picture is never written back.
    bool colourChange = false;
    // Picture type code of the media part (1 unknown, 2 PNG, 3 JPEG, 4 TIFF, 5 BMP, 7 WMF, 8 EMF);
    // 0 until first sniffed, see pictureTypeOf.
    std::int32_t pictureType = 0;
    // Index of the picture in the package's picture list, and of this use's placement in it. Not
    // used when the picture type is 1.
    std::int32_t pictureIndex = 0;
    std::int32_t placementIndex = 0;
};

// The use's picture type: sniffed from the media part's first bytes on the first call, then kept.
// An empty media part name is type 1; zip failures pass to the caller.
std::int32_t pictureTypeOf(PictureUse& use, ZipCompression& zip);
