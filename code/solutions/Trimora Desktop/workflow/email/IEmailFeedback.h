// Where the e-mail hand-off tells the user what went wrong; the results dialog implements it.
#pragma once

#include <string>

class IEmailFeedback {
public:
    virtual ~IEmailFeedback() = default;
    virtual void showWarning(int stringId) = 0;
    virtual void showError(const std::u16string& text) = 0;
};
