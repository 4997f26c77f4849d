/*
 * Lets the application's previous style paint every control and then, for a push button that has
 * the focus and is not flat, draws a one-pixel dotted rectangle over the result. Installing it
 * makes this proxy the style of the whole application.
 */
#include "ui/style/ProgramStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>

namespace {
constexpr int kFocusInset = 3; // inside the button's frame, clear of its caption
}

// Takes the current style by name, so the proxy gets a base instance of its own:
// QApplication::setStyle deletes the style it replaces.
ProgramStyle::ProgramStyle() : QProxyStyle(QApplication::style()->name()) {}

void ProgramStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
    QProxyStyle::drawControl(element, option, painter, widget);
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element != CE_PushButton || !button || !(option->state & State_HasFocus) ||
        (button->features & QStyleOptionButton::Flat))
        return;
    painter->save();
    QPen pen(option->palette.color(QPalette::ButtonText), 1, Qt::DotLine);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // An outline one pixel wide reaches one pixel past the rectangle's width and height, hence the
    // extra 1: a 100 x 30 button is framed from 3 to 96 across and from 3 to 26 down, leaving
    // three pixels on each side.
    painter->drawRect(option->rect.adjusted(kFocusInset, kFocusInset, -kFocusInset - 1, -kFocusInset - 1));
    painter->restore();
}

void installProgramStyle() { QApplication::setStyle(new ProgramStyle); }
