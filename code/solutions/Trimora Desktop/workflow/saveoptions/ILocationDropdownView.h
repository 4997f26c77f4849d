// The output-location list of the profile chooser as LocationDropdownController drives it.
#pragma once

#include <string>

class ILocationDropdownView {
public:
    virtual void addEntry(const std::u16string& text) = 0;
    virtual void clear() = 0;
    virtual void select(int entry) = 0;
    // Asks whether a listed folder that no longer exists should leave the list.
    virtual bool askRemoveMissingFolder(const std::u16string& folder) = 0;

protected:
    ~ILocationDropdownView() = default;
};
