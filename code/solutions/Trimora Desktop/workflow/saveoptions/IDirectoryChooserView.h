// Picking a folder for the location controller.
#pragma once

#include <string>

class IDirectoryChooserView {
public:
    // The chosen folder; empty when the user cancelled.
    virtual std::u16string pickFolder(const std::u16string& startFolder) = 0;

protected:
    ~IDirectoryChooserView() = default;
};
