/*
 * Maps the HRESULT of a failed step to a short localized reason and puts that into the step's
 * message. Causes without a reason of their own give an empty text, which each caller handles
 * differently.
 */
#include "workflow/placement/PathReadWriteError.h"

#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"

std::u16string PathReadWriteError::reasonText() const {
    // Failure HRESULTs are negative as signed numbers; unsigned they match these literals, as
    // Win32 error 5 does at 0x80070005.
    switch (static_cast<std::uint32_t>(result())) {
    case 0x80070002u:
        return loadString(IDS_REASON_FILE_MISSING);
    case 0x80070003u:
        return loadString(IDS_REASON_FOLDER_MISSING);
    case 0x80070005u:
        return loadString(IDS_REASON_ACCESS_DENIED);
    case 0x80070020u:
        return loadString(IDS_REASON_FILE_IN_USE);
    case 0x80070050u:
        return loadString(IDS_REASON_FILE_EXISTS);
    case 0x8007006Eu: // a FIFO, a device
    case 0x8007010Bu: // a folder
        return loadString(IDS_REASON_NOT_A_FILE);
    default:
        return {};
    }
}

std::u16string PathReadWriteError::reasonOrDescription() const {
    std::u16string reason = reasonText();
    return reason.empty() ? detail_.getDescription() : reason;
}

// Does not fall back to the description: a full disk gives "Cannot write backup file ()".
std::u16string PathReadWriteError::message() const { return formatMessage(loadString(messageId_), {reasonText()}); }
