// Re-saves Word documents through LibreOffice where it is installed ("soffice" in PATH): a
// headless conversion to the "MS Word 97" filter in a private, throw-away profile, ended after
// a time limit, at a cancel, or when a signal ends the program. Without LibreOffice every answer
// is Failed.
#pragma once

#include "workflow/optimizer/IWordResaver.h"

class LibreOfficeWordResaver : public IWordResaver {
public:
    static constexpr int kTimeLimitSeconds = 120;
    // How often a running conversion looks for a cancel.
    static constexpr int kCancelPollMs = 100;

    Result resaveWithWord(const std::u16string& input, const std::u16string& output,
                          qvng::IProgress& progress) override;
};
