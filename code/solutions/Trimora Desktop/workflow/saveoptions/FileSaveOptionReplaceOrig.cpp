/*
 * Handles the option that has no place to choose: it writes its mode, or only marks itself in the
 * save list when shown from the settings, and then clears whatever another option left in the
 * shared view.
 */
#include "workflow/saveoptions/FileSaveOptionReplaceOrig.h"

FileSaveOptionReplaceOrig::FileSaveOptionReplaceOrig(int index, IFileSaveOptionView& view,
                                                     std::unique_ptr<ILocationSettings> locationSettings)
    : view_(view), locationSettings_(std::move(locationSettings)), index_(index) {}

void FileSaveOptionReplaceOrig::select(bool fromSettings) {
    if (fromSettings)
        view_.setSaveSelection(index_);
    else
        locationSettings_->apply();
    view_.setLocationLabel(u"");
    view_.clearLocations();
    view_.showLocations(false);
}

bool FileSaveOptionReplaceOrig::isCurrent() const {
    return locationSettings_->isCurrent();
}
