/*
 * Answers a tooltip event with the text of the part under the pointer and leaves other events to
 * the base button. The arrow's rectangle is asked of the style on each call, so it follows the
 * button's current size.
 */
#include "ui/commandbar/CTRMControlPaddedPopup.h"

#include <QHelpEvent>
#include <QStyleOptionToolButton>
#include <QToolTip>

CTRMControlPaddedPopup::CTRMControlPaddedPopup(QString mainTooltip, QString arrowTooltip, QWidget* parent)
    : CTRMControlPaddedButton(parent), mainTooltip_(std::move(mainTooltip)), arrowTooltip_(std::move(arrowTooltip)) {
    // This mode splits the button, giving the arrow a rectangle of its own.
    setPopupMode(QToolButton::MenuButtonPopup);
}

QRect CTRMControlPaddedPopup::arrowRect() const {
    QStyleOptionToolButton option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, this);
}

const QString& CTRMControlPaddedPopup::tooltipAt(QPoint point) const {
    return arrowRect().contains(point) ? arrowTooltip_ : mainTooltip_;
}

bool CTRMControlPaddedPopup::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), tooltipAt(help->pos()), this);
        return true;
    }
    return CTRMControlPaddedButton::event(event);
}
