/*
 * Keeps the full locations beside the combo box's entries, which hold only shortened text. Entry i
 * belongs to locations_[i], so entries must be added and removed through addLocation and
 * clearLocations. A tooltip request on the list itself is answered from the callback, not from the
 * entries.
 */
#include "ui/LocationList.h"

#include <QHelpEvent>
#include <QStyleOptionComboBox>
#include <QToolTip>

#include "ui/CDCStringRectFit.h"
#include "workflow/common/Ellipsize.h"

namespace {
// The list's width is its own: a long folder would otherwise widen it and the window.
constexpr int kMinimumCharacters = 36;
// Room the style's text drawing keeps inside the edit field.
constexpr int kTextMargin = 4;
} // namespace

LocationList::LocationList(std::function<std::u16string()> folderInForce) : folderInForce_(std::move(folderInForce)) {
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(kMinimumCharacters);
}

QString LocationList::fitted(const std::u16string& location) const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    const CDCStringRectFitTest fit(fontMetrics());
    // The rectangle starts at 0, so its right edge is the width: a field 200 pixels wide leaves
    // 196 for the text.
    return QString::fromStdU16String(ellipsizeToFit(location, {0, 0, field.width() - kTextMargin, 0}, fit));
}

void LocationList::addLocation(const std::u16string& location) {
    locations_.push_back(location);
    addItem(fitted(location));
    setItemData(count() - 1, QString::fromStdU16String(location), Qt::ToolTipRole);
}

void LocationList::clearLocations() {
    locations_.clear();
    clear();
}

bool LocationList::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QComboBox::event(event);
    const QString folder = QString::fromStdU16String(folderInForce_());
    if (folder.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), folder, this);
    // Reported as handled, so the base class shows no tooltip of its own.
    return true;
}

void LocationList::resizeEvent(QResizeEvent* event) {
    QComboBox::resizeEvent(event);
    // Shortens the full text again, not the entry, so a widened list gets its lost characters
    // back.
    for (std::size_t i = 0; i < locations_.size() && static_cast<int>(i) < count(); ++i)
        setItemText(static_cast<int>(i), fitted(locations_[i]));
}
