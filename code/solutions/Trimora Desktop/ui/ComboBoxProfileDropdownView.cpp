/*
 * Passes the list's changes to a borrowed combo box, which must outlive the view.
 */
#include "ui/ComboBoxProfileDropdownView.h"

#include <QComboBox>

void ComboBoxProfileDropdownView::addItem(const std::u16string& text) { list_.addItem(QString::fromStdU16String(text)); }

void ComboBoxProfileDropdownView::clear() { list_.clear(); }

// setCurrentIndex does not emit activated, so a selection made here does not come back as a user's
// choice.
void ComboBoxProfileDropdownView::select(std::int32_t index) { list_.setCurrentIndex(index); }
