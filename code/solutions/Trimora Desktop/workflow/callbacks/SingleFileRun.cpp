/*
 * Keeps the status text and its string id in step: setResultMessage alone leaves an id, while the
 * other reports pass through setResultText, which clears it.
 */
#include "workflow/callbacks/SingleFileRun.h"

#include "engine/errors/Exception.h"
#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"
#include "utils/TextConversion.h"

void SingleFileRun::setResultText(const std::u16string& text) {
    statusText = text;
    resultMessageId = 0;
}

void SingleFileRun::setResultMessage(int stringId) {
    statusText = loadString(stringId);
    resultMessageId = stringId;
}

void SingleFileRun::reportException(const Exception& e) {
    // A full disk replaces the exception's own message; the id still becomes 0.
    setResultText(e.meansDiskFull() ? loadString(IDS_DISK_FULL) : e.getMessage());
}

void SingleFileRun::reportFormatted(int stringId, int code, const std::u16string& text) {
    setResultText(formatMessage(loadString(stringId), {qvutils::decimalText(code), text}));
}
