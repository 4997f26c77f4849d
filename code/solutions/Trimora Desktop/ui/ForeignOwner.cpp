#include "ui/ForeignOwner.h"

#include <QGuiApplication>
#include <QWindow>

#include "ui/WidgetHandle.h"

void attachToForeignOwner(QWidget& window, WindowHandle owner) {
    if (!owner || widgetOf(owner) || QGuiApplication::platformName() != u"xcb"_qs)
        return;
    window.winId(); // the native window that takes the owner
    QWindow* foreign = QWindow::fromWinId(static_cast<WId>(owner));
    if (!foreign)
        return;
    // Ours only as far as Qt holds it: the other program's window outlives the wrapper.
    QObject::connect(&window, &QObject::destroyed, foreign, [foreign] { delete foreign; });
    window.windowHandle()->setTransientParent(foreign);
}
