/*
 * Keeps the open windows in one vector of plain pointers that it does not own, so an entry must be
 * removed before its window is destroyed.
 */
#include "modal/OpenModalWindows.h"

#include <algorithm>

namespace {
std::vector<IRMAware*>& openWindows() {
    static std::vector<IRMAware*> windows;
    return windows;
}
} // namespace

void OpenModalWindows::add(IRMAware* window) { openWindows().push_back(window); }

void OpenModalWindows::remove(IRMAware* window) { std::erase(openWindows(), window); }

void OpenModalWindows::closeAll() {
    // A copy: closing ends a run, which removes its entry while we walk.
    const std::vector<IRMAware*> windows = openWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        // Closing an inner window can also end the run of an outer one; its copied pointer may
        // then be stale and is skipped.
        if (std::find(openWindows().begin(), openWindows().end(), *it) != openWindows().end())
            (*it)->close();
    }
}

std::vector<IRMAware*> OpenModalWindows::list() { return openWindows(); }
