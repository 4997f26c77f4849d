// The desktop's taskbar as a platform service: progress shown on a window's button. The views
// implement it (the window's progress hint, or nothing where the desktop has none).
#pragma once

#include <cstdint>

#include "workflow/run/WorkflowCodes.h"

class ITaskbarList {
public:
    virtual ~ITaskbarList() = default;
    // Normal progress, done of total.
    virtual void setProgressValue(WindowHandle window, std::uint64_t done, std::uint64_t total) = 0;
    // No progress shown.
    virtual void clearProgress(WindowHandle window) = 0;
};
