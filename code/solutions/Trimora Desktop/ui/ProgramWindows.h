// What the application object asks of the toolkit: queued calls on the event loop (the program's
// registered messages), bringing the program's front window forward, and answering its message
// boxes when the session ends.
#pragma once

#include <functional>

// Runs the call from the user-interface thread's event loop, after the current event.
void postToEventLoop(std::function<void()> call);
// The open modal window, else the active or first visible window, restored when minimised,
// raised and activated.
void bringProgramToFront();
// Every open message box of the program (a dialog whose caption is the program's name) is
// answered Cancel, or No when it has no Cancel button; a box with OK alone ends with OK. Other
// boxes are left to their close().
void answerProgramMessageBoxes();
