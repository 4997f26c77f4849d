// One entry of the save list: what happens to the original, and the location list that goes
// with it. The option keeps no setting of its own; what it shows is read from the settings.
#pragma once

#include <memory>
#include <vector>

class IFileSaveOption {
public:
    virtual ~IFileSaveOption() = default;

    // fromSettings: only show the option (it is the settings' mode); else the user chose it and
    // its mode is written. Either way the location list is shown for it.
    virtual void select(bool fromSettings) = 0;
    // The user chose an entry of the location list (the last one picks a folder).
    virtual void locationSelected(int entry) = 0;
    virtual bool isCurrent() const = 0;
    virtual void chooseFolder() = 0;
};
