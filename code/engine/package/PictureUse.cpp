/*
 * Fills in the use's picture type once; a nonzero code skips another sniff.
 */
#include "engine/package/PictureUse.h"

#include "engine/ooxml/PictureType.h"

std::int32_t pictureTypeOf(PictureUse& use, ZipCompression& zip) {
    if (use.pictureType == 0) use.pictureType = sniffPictureType(zip, use.mediaPartName);
    return use.pictureType;
}
