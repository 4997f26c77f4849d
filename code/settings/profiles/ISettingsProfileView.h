// The profile editor sheet as its controller sees it; the desktop program's sheet implements it.
#pragma once

#include <memory>

class SettingsProfileSheetController;

class ISettingsProfileView {
public:
    virtual ~ISettingsProfileView() = default;
    // The view keeps a reference, replacing the one it held.
    virtual void setController(std::shared_ptr<SettingsProfileSheetController> controller) = 0;
    // Shows the sheet until the user confirms or cancels it; true when confirmed. The pages edit
    // the controller's edited profile, and confirming goes through proposeName.
    virtual bool runSheet(bool newProfile) = 0;
    // Shows a message of the string table (for example IDS_PROFILE_NAME_IN_USE); the sheet stays.
    virtual void showMessage(int stringId) = 0;
};
