/*
 * Adds the fixed padding to the size QToolButton works out.
 */
#include "ui/commandbar/CTRMControlPaddedButton.h"

QSize CTRMControlPaddedButton::sizeHint() const { return QToolButton::sizeHint() + padding(); }
