// Re-saves Word documents through LibreOffice where it is installed ("soffice" in PATH): a
// headless conversion to the "MS Word 97" filter in a private, throw-away profile, ended after
// a time limit. Without LibreOffice every answer is false.
#pragma once

#include "workflow/optimizer/IWordResaver.h"

class LibreOfficeWordResaver : public IWordResaver {
public:
    static constexpr int kTimeLimitSeconds = 120;

    bool resaveWithWord(const std::u16string& input, const std::u16string& output) override;
};
