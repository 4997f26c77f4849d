// Shows a page of the program's help file.
#pragma once

#include <string>

#include "services/WindowHandle.h"

class IHelpViewer {
public:
    virtual ~IHelpViewer() = default;
    // Displays the help file at the topic (empty: its first page), owned by the window. A file
    // that cannot be shown is the viewer's to report.
    virtual void displayTopic(WindowHandle owner, const std::u16string& helpFile, const std::u16string& topic) = 0;
};
