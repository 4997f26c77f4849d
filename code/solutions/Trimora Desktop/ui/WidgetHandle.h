// Between window handles and Qt's widgets. A handle that is no widget of this program (a foreign
// window given on the command line) gives no widget.
#pragma once

#include <QWidget>

#include "services/WindowHandle.h"

inline QWidget* widgetOf(WindowHandle handle) { return handle ? QWidget::find(static_cast<WId>(handle)) : nullptr; }
inline WindowHandle handleOf(QWidget* widget) { return widget ? static_cast<WindowHandle>(widget->winId()) : 0; }
