// A save option that keeps the original (an optimised copy, or a backup): its location list is
// "Same folder as original", the recent folders and "Choose folder...".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "workflow/saveoptions/IFileSaveOption.h"
#include "workflow/saveoptions/IFileSaveOptionView.h"
#include "workflow/saveoptions/ILocationSettings.h"

class FileSaveOptionKeepOrig : public IFileSaveOption {
public:
    // The view is borrowed and must outlive the option.
    FileSaveOptionKeepOrig(int index, std::u16string label, IFileSaveOptionView& view,
                           std::unique_ptr<ILocationSettings> locationSettings);

    void select(bool fromSettings) override;
    void locationSelected(int entry) override;
    bool isCurrent() const override;
    void chooseFolder() override;

private:
    // What the location settings list: the recent folders, the single folder's place among them
    // (-1 when none) and whether it is on.
    struct Locations {
        std::vector<std::u16string> folders;
        int selected = -1;
        bool singleFolder = false;
    };

    Locations readLocations() const;
    // Fills the location list and selects the settings' place.
    void showLocations();
    void showSelection(const Locations& locations);
    // Asks for a folder; a chosen one becomes this mode's single folder.
    bool pickFolder();

    IFileSaveOptionView& view_;
    std::unique_ptr<ILocationSettings> locationSettings_;
    int index_;
    std::u16string label_;
};
