// The platform services the windows of the desktop program reach: installed once at start-up
// (the Linux implementations) or by a test (the recording fakes). Used on the user-interface
// thread only.
#pragma once

#include <memory>

#include "services/IEmailClient.h"
#include "services/IFileDialog.h"
#include "services/IFileImageSource.h"
#include "services/IHelpViewer.h"
#include "services/ISessionEnd.h"
#include "services/IShellOpen.h"
#include "services/ITaskDialogHost.h"

struct DesktopServices {
    std::shared_ptr<IShellOpen> shell;
    std::shared_ptr<IHelpViewer> help;
    std::shared_ptr<IFileDialogs> fileDialogs;
    std::shared_ptr<ITaskDialogHost> taskDialogs;
    std::shared_ptr<IFileImageSource> fileImages;
    std::shared_ptr<IEmailClient> email;
    std::shared_ptr<ISessionEnd> sessionEnd;
};

// The services in force; every member is set once start-up or a test has installed them (a test
// that draws no file pictures may leave fileImages null, one that shows no main window
// sessionEnd).
const DesktopServices& desktopServices();
void setDesktopServices(DesktopServices services);
