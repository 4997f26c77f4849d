// The desktop's taskbar: the run's progress shown on the program's button. Where the desktop
// shows none, nothing is shown. User-interface thread only.
#pragma once

#include <cstdint>

#include "services/WindowHandle.h"

class ITaskbarList {
public:
    virtual ~ITaskbarList() = default;
    // Normal progress, done of total, on the button of the window's program.
    virtual void setProgressValue(WindowHandle window, std::uint64_t done, std::uint64_t total) = 0;
    // No progress shown.
    virtual void clearProgress(WindowHandle window) = 0;
};
