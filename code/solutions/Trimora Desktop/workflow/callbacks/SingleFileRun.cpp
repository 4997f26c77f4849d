#include "workflow/callbacks/SingleFileRun.h"

#include "engine/errors/Exception.h"
#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"
#include "utils/TextConversion.h"

void SingleFileRun::setResultMessage(int stringId) { statusText = loadString(stringId); }

void SingleFileRun::reportException(const Exception& e) {
    statusText = e.meansDiskFull() ? loadString(IDS_DISK_FULL) : e.getMessage();
}

void SingleFileRun::reportFormatted(int stringId, int code, const std::u16string& text) {
    statusText = formatMessage(loadString(stringId), {qvutils::decimalText(code), text});
}
