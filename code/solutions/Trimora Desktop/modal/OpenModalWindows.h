// The process-wide list of modal windows that are running, oldest first. Touched only on the
// user-interface thread.
#pragma once

#include <vector>

#include "modal/IRMAware.h"

class OpenModalWindows {
public:
    // Appended before a modal run starts.
    static void add(IRMAware* window);
    // Removes every entry of the window after its run, keeping the order of the others.
    static void remove(IRMAware* window);
    // Closes every open modal window, the most recently opened first (the end of the session).
    static void closeAll();
    static std::vector<IRMAware*> list();
};

// Keeps a window in the list for the length of one modal run.
class ModalRun {
public:
    explicit ModalRun(IRMAware* window) : window_(window) { OpenModalWindows::add(window_); }
    ~ModalRun() { OpenModalWindows::remove(window_); }
    ModalRun(const ModalRun&) = delete;
    ModalRun& operator=(const ModalRun&) = delete;

private:
    IRMAware* window_;
};
