// How the extension tells the user that a command failed; the host shows it (trimora-shell: a
// message box where there is a display, and the standard error).
#pragma once

#include <string>

class IWarningBox {
public:
    virtual ~IWarningBox() = default;
    virtual void showWarning(const std::u16string& text, const std::u16string& caption) = 0;
};
