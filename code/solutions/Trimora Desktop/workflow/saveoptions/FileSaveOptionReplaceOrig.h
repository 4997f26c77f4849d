// The save option that replaces the original: no location, so the location list is emptied and
// taken off the screen with its label.
#pragma once

#include <memory>

#include "workflow/saveoptions/IFileSaveOption.h"
#include "workflow/saveoptions/IFileSaveOptionView.h"
#include "workflow/saveoptions/ILocationSettings.h"

class FileSaveOptionReplaceOrig : public IFileSaveOption {
public:
    // The view is borrowed and must outlive the option.
    FileSaveOptionReplaceOrig(int index, IFileSaveOptionView& view, std::unique_ptr<ILocationSettings> locationSettings);

    void select(bool fromSettings) override;
    void locationSelected(int) override {}
    bool isCurrent() const override;
    void chooseFolder() override {}

private:
    IFileSaveOptionView& view_;
    std::unique_ptr<ILocationSettings> locationSettings_;
    int index_;
};
