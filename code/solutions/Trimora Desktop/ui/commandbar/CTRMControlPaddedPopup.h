// A padded split button of the command bar: its face runs its command, its arrow opens a menu of
// further commands; each part has a tooltip of its own.
#pragma once

#include <QString>

#include "ui/commandbar/CTRMControlPaddedButton.h"

class CTRMControlPaddedPopup : public CTRMControlPaddedButton {
public:
    CTRMControlPaddedPopup(QString mainTooltip, QString arrowTooltip, QWidget* parent = nullptr);

    // The arrow part, in the button's pixels.
    QRect arrowRect() const;
    // The tooltip at a point of the button.
    const QString& tooltipAt(QPoint point) const;

protected:
    bool event(QEvent* event) override;

private:
    QString mainTooltip_;
    QString arrowTooltip_;
};
