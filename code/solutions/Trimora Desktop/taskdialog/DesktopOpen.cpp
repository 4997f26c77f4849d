/*
 * Passes a target to the desktop's shell service and returns its result, showing a message box
 * with the target and the service's reason on failure.
 */
#include "taskdialog/DesktopOpen.h"

#include "services/DesktopServices.h"
#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"
#include "taskdialog/TRMMessageBox.h"

namespace {

// The attempt is already over when this runs, since done is its result, so errorText is read after
// it.
bool told(bool done, WindowHandle owner, int messageId, const std::u16string& target) {
    if (!done)
        showMessageBox(owner, formatMessage(loadString(messageId), {target, desktopServices().shell->errorText()}),
                       TaskDialogIconError);
    return done;
}

} // namespace

bool openWithDesktop(WindowHandle owner, const std::u16string& target) {
    return told(desktopServices().shell->open(target), owner, IDS_OPEN_FAILED, target);
}

bool showLocationWithDesktop(WindowHandle owner, const std::u16string& path) {
    return told(desktopServices().shell->openFileLocation(path), owner, IDS_LOCATION_NOT_SHOWN, path);
}
