// A command-bar button with room around its caption: 25 pixels wider and 8 taller than the
// style would make it.
#pragma once

#include <QToolButton>

class CTRMControlPaddedButton : public QToolButton {
public:
    using QToolButton::QToolButton;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static QSize padding() { return {25, 8}; }
};
