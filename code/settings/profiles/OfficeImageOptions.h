// Options of one Office family of a profile; a plain value copied and compared whole.
#pragma once

struct OfficeImageOptions {
    bool deleteCroppedAreas = true;      // cut away the cropped-off parts of pictures
    bool flattenEmbeddedObjects = true;  // replace embedded objects by their pictures
    bool allowQuantization = true;       // pictures may be reduced to a palette

    friend bool operator==(const OfficeImageOptions&, const OfficeImageOptions&) = default;
};
