/*
 * Paints the background of a toolbar or menu bar in one routine and leaves out the style's own
 * panels, which could cover it. Both kinds of bar reach drawBarBackground through drawControl,
 * using the three colours given at construction. A menu title paints that background again under
 * itself before the base style draws its text. Other elements go to QProxyStyle unchanged.
 */
#include "ui/commandbar/CTRMCommandBarTheme.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStyleOption>
#include <QToolBar>

namespace {

// The first visible button or menu title of the bar; an empty rectangle when none.
QRect firstControl(const QWidget& bar) {
    if (const auto* toolBar = qobject_cast<const QToolBar*>(&bar)) {
        for (QAction* action : toolBar->actions()) {
            // An action may have no widget in the bar, and a hidden button has no place to measure
            // from, so both are passed over.
            const QWidget* button = toolBar->widgetForAction(action);
            if (button && button->isVisible())
                return button->geometry();
        }
    } else if (const auto* menuBar = qobject_cast<const QMenuBar*>(&bar)) {
        for (QAction* action : menuBar->actions()) {
            if (action->isVisible())
                return menuBar->actionGeometry(action);
        }
    }
    return {};
}

} // namespace

CTRMCommandBarTheme::CTRMCommandBarTheme(QColor topColour, QColor bandColour, QColor bodyColour)
    : top_(topColour), band_(bandColour), body_(bodyColour) {}

void CTRMCommandBarTheme::drawBarBackground(QPainter& painter, const QWidget& bar) const {
    const QRect area = bar.rect();
    painter.fillRect(area, top_);
    // The top band runs past the bar, as wide as the window or half the screen.
    const QWidget* window = bar.parentWidget();
    if (window) {
        const QScreen* screen = bar.screen() ? bar.screen() : QGuiApplication::primaryScreen();
        const int width = std::max(window->width(), screen ? screen->availableGeometry().width() / 2 : 0);
        painter.fillRect(QRect(area.left(), area.top(), width, area.height()), top_);
    }
    // Starts one row down, which leaves a single row of the top colour.
    painter.fillRect(area.adjusted(0, 1, 0, 0), body_);
    const QRect control = firstControl(bar);
    // The band needs a free row under the control and leaves one body row above the bottom line.
    // In a bar 40 pixels high with a control ending at row 29, it covers rows 30 to 37, row 38
    // keeps the body colour and row 39 takes the line.
    if (!control.isEmpty() && control.bottom() + 1 < area.bottom() - 1)
        painter.fillRect(QRect(area.left(), control.bottom() + 1, area.width(), area.bottom() - 1 - (control.bottom() + 1)),
                         band_);
    painter.fillRect(QRect(area.left(), area.bottom(), area.width(), 1), band_.darker(115));
}

void CTRMCommandBarTheme::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                      const QWidget* widget) const {
    switch (element) {
    case CE_ToolBar:
    case CE_MenuBarEmptyArea:
        if (widget) {
            drawBarBackground(*painter, *widget);
            return;
        }
        break;
    case CE_MenuBarItem:
        if (widget) {
            // The title over the bar's own background: the style's fill of it is made transparent.
            painter->save();
            // Without the clip each title would repaint the full bar and wipe out the titles drawn
            // before it.
            painter->setClipRect(option->rect);
            drawBarBackground(*painter, *widget);
            painter->restore();
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                // The caller's option is const, so the colours are changed in a copy.
                QStyleOptionMenuItem clear = *item;
                clear.palette.setColor(QPalette::Window, Qt::transparent);
                clear.palette.setColor(QPalette::Button, Qt::transparent);
                QProxyStyle::drawControl(element, &clear, painter, widget);
                return;
            }
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void CTRMCommandBarTheme::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                        const QWidget* widget) const {
    // A panel from the base style could cover what drawControl paints.
    if (element == PE_PanelMenuBar || element == PE_PanelToolBar)
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}
