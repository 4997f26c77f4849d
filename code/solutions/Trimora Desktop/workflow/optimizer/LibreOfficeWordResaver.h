// Re-saves Word documents through LibreOffice where it is installed ("soffice" in PATH): a
// headless conversion to the "MS Word 97" filter, ended after a time limit, at a cancel, or when a
// signal ends the program. Without LibreOffice every answer is Failed.
//
// One object serves one run. Its first re-save makes the run's work folder (0700, removed with the
// object or by a signal that ends the program) and LibreOffice's profile in it; every later
// re-save of the run reuses that profile rather than making and filling a new one each time. A
// conversion that does not end well takes the profile with it, so the next one starts afresh.
// LibreOffice locks its profile: the re-saves of one object take turns.
#pragma once

#include <mutex>

#include "workflow/common/WorkFolder.h"
#include "workflow/optimizer/IWordResaver.h"

class LibreOfficeWordResaver : public IWordResaver {
public:
    static constexpr int kTimeLimitSeconds = 120;
    // How often a running conversion looks for a cancel.
    static constexpr int kCancelPollMs = 100;

    Result resaveWithWord(const std::u16string& input, const std::u16string& output,
                          qvng::IProgress& progress) override;

private:
    std::mutex turn_;
    WorkFolder work_;
};
