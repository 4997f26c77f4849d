// A window of another program as the owner of one of ours: "/hwnd=" names the window of the
// program that started the run (the mail window of a mail add-in). Where the platform can hold a
// foreign window (X11), ours becomes transient for it, so the desktop keeps it above that window
// and with it; elsewhere (Wayland, offscreen) nothing happens. An owner that is a widget of ours
// is the window's parent widget instead (widgetOf), and is left alone here.
#pragma once

#include <QWidget>

#include "services/WindowHandle.h"

// Before the window shows.
void attachToForeignOwner(QWidget& window, WindowHandle owner);
