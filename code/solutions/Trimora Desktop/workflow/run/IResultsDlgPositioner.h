// Where the results dialog goes: the main window tells it its own place.
#pragma once

// A window's rectangle on the screen, in pixels; right and bottom lie outside it.
struct WindowRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class IResultsDlgPositioner {
public:
    virtual ~IResultsDlgPositioner() = default;
    // The main window's rectangle; all zero when it has none.
    virtual WindowRect mainWindowRect() const = 0;
};
