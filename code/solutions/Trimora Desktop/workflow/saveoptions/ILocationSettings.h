// The settings side of one output mode. Every call reads the settings of its context afresh and
// saves what it changes at once; nothing is kept in between.
#pragma once

#include <string>
#include <vector>

class ILocationSettings {
public:
    virtual ~ILocationSettings() = default;

    // Makes this mode the output mode.
    virtual void apply() = 0;
    virtual bool isCurrent() const = 0;
    // A non-empty folder becomes the single folder; singleFolder turns that folder on or off.
    virtual void setFolder(const std::u16string& folder, bool singleFolder) = 0;
    // The recent folders with the single folder listed (put at their front when missing), its
    // position in them (-1 when there is none) and whether it is on. The mode that replaces the
    // original has no folders and leaves the values as they were.
    virtual void getFolders(std::vector<std::u16string>& folders, int& selected, bool& singleFolder) const = 0;
};
