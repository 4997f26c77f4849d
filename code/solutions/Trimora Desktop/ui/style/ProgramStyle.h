// The program's look on top of the desktop's widget style: a push button with the keyboard focus
// carries a dotted frame inside its edge, so the button Space presses can be told from the
// default button, which Enter presses (both have the same outline in Qt's own styles, and those
// show focus only after Tab was used).
#pragma once

#include <QProxyStyle>

class ProgramStyle : public QProxyStyle {
public:
    // Over the application's current style.
    ProgramStyle();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

// Makes ProgramStyle the application's style; once, after the application object exists.
void installProgramStyle();
