// What a save option needs of its window (the main window): the save and location lists and a
// folder picker.
#pragma once

#include <string>

class IFileSaveOptionView {
public:
    virtual ~IFileSaveOptionView() = default;

    // The chosen folder; empty when the user cancelled.
    virtual std::u16string pickFolder(const std::u16string& startFolder) = 0;
    virtual void setSaveSelection(int index) = 0;
    virtual void setLocationSelection(int entry) = 0;
    virtual void clearLocations() = 0;
    virtual void addLocation(const std::u16string& text) = 0;
    // The location list and its label on screen or not (an option without a location).
    virtual void showLocations(bool show) = 0;
    virtual void setLocationLabel(const std::u16string& text) = 0;
};
