/*
 * Turns Win32 codes into the system's message or a std::system_error, whose text says "a file"
 * when the path has no UTF-8 form.
 */
#include "TRMAOfficeRibbonAddin/utils/SystemErrors.h"

#include <system_error>

#include "platform/os/Text.h"

std::u16string systemErrorText(os::Win32Error code) { return os::systemMessageLine(code); }

void throwFileError(os::Win32Error code, const char* what, const std::u16string& path) {
    throw std::system_error(static_cast<int>(code), std::system_category(),
                            std::string(what) + " " + os::utf16ToUtf8(path).value_or("a file"));
}
