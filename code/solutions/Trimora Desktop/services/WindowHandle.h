// A window as the toolkit-free code sees it: a window of the desktop session by its id (an X11
// window id); 0 is none. Only the views turn it back into a window of their toolkit.
#pragma once

#include <cstdint>

using WindowHandle = std::uintptr_t;
