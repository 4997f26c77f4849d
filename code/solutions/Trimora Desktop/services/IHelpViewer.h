// Shows a page of the program's help.
#pragma once

#include <string>

#include "services/WindowHandle.h"

class IHelpViewer {
public:
    virtual ~IHelpViewer() = default;
    // Displays the help page (a file path) at the anchor (empty: its top), owned by the window. A
    // page that cannot be shown is the viewer's to report.
    virtual void displayTopic(WindowHandle owner, const std::u16string& page, const std::u16string& anchor) = 0;
};
