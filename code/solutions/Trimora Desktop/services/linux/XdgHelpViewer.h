// Help on Linux: the help file opens in the program the desktop associates with it (xdg-open);
// a topic cannot be handed through, so the file opens at its first page. A file that is missing
// or cannot be opened is reported in a message box.
#pragma once

#include "services/IHelpViewer.h"
#include "services/IShellOpen.h"

class XdgHelpViewer : public IHelpViewer {
public:
    explicit XdgHelpViewer(IShellOpen& shell) : shell_(shell) {}
    void displayTopic(WindowHandle owner, const std::u16string& helpFile, const std::u16string& topic) override;

private:
    IShellOpen& shell_;
};
