// A window as the toolkit-free code sees it: an opaque handle that only the views turn back into
// their toolkit's window. Null means "no window" (a dialog without owner).
#pragma once

class WindowHandle {
public:
    WindowHandle() = default;
    explicit WindowHandle(void* window) : window_(window) {}

    void* get() const { return window_; }
    explicit operator bool() const { return window_ != nullptr; }
    bool operator==(const WindowHandle&) const = default;

private:
    void* window_ = nullptr;
};
