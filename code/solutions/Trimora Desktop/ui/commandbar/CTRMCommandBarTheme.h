// The command bars' look: the background of the toolbar and the menu bar (a light band at the
// top, a pale body, a coloured band under the buttons and a line along the bottom); everything
// else is the desktop style's. Set on the bars only; must outlive them.
#pragma once

#include <QColor>
#include <QProxyStyle>

class CTRMCommandBarTheme : public QProxyStyle {
public:
    // topColour fills the bar's first pixel row, bandColour the band under its buttons.
    CTRMCommandBarTheme(QColor topColour, QColor bandColour, QColor bodyColour);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;

    // The whole bar's background, clipped to the painter's clip.
    void drawBarBackground(QPainter& painter, const QWidget& bar) const;

private:
    QColor top_;
    QColor band_;
    QColor body_;
};
