// A failure to read or write a path, told to the user: the reason text for the common causes
// ("access denied") and the message of the step that failed, formatted with it.
#pragma once

#include <string>

#include "engine/errors/ErrorDetail.h"
#include "platform/os/Win32Error.h"

class PathReadWriteError {
public:
    PathReadWriteError(os::HRESULT result, std::u16string text, int messageId)
        : detail_(result, std::move(text)), messageId_(messageId) {}
    // Codes up to 0 are taken as they are, others become HRESULTs of the Win32 facility.
    static PathReadWriteError fromWin32(os::Win32Error code, int messageId) {
        return PathReadWriteError(os::hresultFromWin32(static_cast<long>(code)), {}, messageId);
    }
    virtual ~PathReadWriteError() = default;

    // "file doesn't exist", "folder doesn't exist", "access denied", "file is open in another
    // program" or "file already exists"; empty for other causes.
    std::u16string reasonText() const;
    // The reason text, or the error's own description for the other causes.
    std::u16string reasonOrDescription() const;
    // The message formatted with the reason: "Cannot write backup file (access denied)".
    std::u16string message() const;
    const HRESULTErrorDetail& detail() const { return detail_; }
    os::HRESULT result() const { return static_cast<os::HRESULT>(detail_.getErrorCode()); }

private:
    HRESULTErrorDetail detail_;
    int messageId_;
};
