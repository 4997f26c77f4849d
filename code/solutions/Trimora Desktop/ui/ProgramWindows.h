// What the application object asks of the toolkit: queued calls on the event loop (the program's
// registered messages) and bringing the program's front window forward.
#pragma once

#include <functional>

// Runs the call from the user-interface thread's event loop, after the current event.
void postToEventLoop(std::function<void()> call);
// The open modal window, else the active or first visible window, restored when minimised,
// raised and activated.
void bringProgramToFront();
