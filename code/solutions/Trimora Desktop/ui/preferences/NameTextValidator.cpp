/*
 * Rewrites the field's text through filterNameText at each validation and reports it as
 * acceptable, so no keystroke is refused outright.
 */
#include "ui/preferences/NameTextValidator.h"

#include <QLineEdit>
#include <QToolTip>

#include "preferences/NameTextRules.h"
#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "ui/TableText.h"

NameTextValidator::NameTextValidator(QLineEdit& edit) : QValidator(&edit), edit_(edit) {}

QValidator::State NameTextValidator::validate(QString& input, int& pos) const {
    // A negative cursor would turn into a huge std::size_t, so it is raised to 0.
    const FilteredNameText filtered = filterNameText(input.toStdU16String(), static_cast<std::size_t>(std::max(pos, 0)));
    input = QString::fromStdU16String(filtered.text);
    pos = static_cast<int>(filtered.cursor);
    // Text filtered before the field is on screen raises no tip.
    if (filtered.refusedCharacters && edit_.isVisible())
        QToolTip::showText(edit_.mapToGlobal(QPoint(0, edit_.height())),
                           tableText(IDS_NAME_TEXT_CHARACTERS), &edit_);
    return Acceptable;
}
