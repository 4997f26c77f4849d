// Between the toolkit-free code's window handles and Qt's widgets.
#pragma once

#include <QWidget>

#include "services/WindowHandle.h"

inline QWidget* widgetOf(WindowHandle handle) { return static_cast<QWidget*>(handle.get()); }
inline WindowHandle handleOf(QWidget* widget) { return WindowHandle(widget); }
