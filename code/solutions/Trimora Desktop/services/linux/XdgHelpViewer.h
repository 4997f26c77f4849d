// Help on Linux: a help page opens with the desktop's opener (xdg-open) as a file URL whose
// fragment is the anchor, so the browser shows the page at its topic. A page that is missing, or
// that the desktop cannot open, is reported to the user in a message box.
#pragma once

#include "services/IHelpViewer.h"

class XdgHelpViewer : public IHelpViewer {
public:
    void displayTopic(WindowHandle owner, const std::u16string& page, const std::u16string& anchor) override;
};
