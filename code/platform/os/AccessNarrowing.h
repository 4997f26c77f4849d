// What a file the layer wrote for a user could not keep of the access the file it stands for
// gave (placeFile, copyFile): the user should hear of each.
#pragma once

namespace os {

struct AccessNarrowing {
    // The ACL could not be set: its named users and groups lost their access.
    bool namedEntries = false;
    // The old owner or the old group lost rights that no ACL entry could keep for them, or
    // "others" lost what the old group was denied.
    bool ownerGroupOrOthers = false;

    bool any() const { return namedEntries || ownerGroupOrOthers; }
    AccessNarrowing& operator|=(const AccessNarrowing& other) {
        namedEntries = namedEntries || other.namedEntries;
        ownerGroupOrOthers = ownerGroupOrOthers || other.ownerGroupOrOthers;
        return *this;
    }
    bool operator==(const AccessNarrowing&) const = default;
};

} // namespace os
