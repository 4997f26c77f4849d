// trimora-shell's warning: always on the standard error, and as a message box when the program
// runs on a display (started from a file manager).
#pragma once

#include "extension/WarningBox.h"

class DesktopWarningBox : public IWarningBox {
public:
    void showWarning(const std::u16string& text, const std::u16string& caption) override;
    bool shown() const { return shown_; }

private:
    bool shown_ = false;
};
