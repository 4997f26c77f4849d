// Widget tests whose questions are answered with the keys: the program's own task dialogs (Qt)
// instead of the scripted fake, the other fake services kept.
#pragma once

#include <memory>

#include "services/DesktopServices.h"
#include "ui/taskdialog/QtTaskDialogHost.h"

inline void useQtTaskDialogs() {
    DesktopServices real = desktopServices();
    real.taskDialogs = std::make_shared<QtTaskDialogHost>();
    setDesktopServices(real);
}
