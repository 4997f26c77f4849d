// Whether the lists and bars use the desktop's colours in place of their own light ones: on with
// a dark palette (a dark or high-contrast theme), where light fills would hide light text. Qt 6.4
// has no high-contrast switch of its own.
#pragma once

#include <QPalette>

inline bool highContrast(const QPalette& palette) { return palette.color(QPalette::Base).lightness() < 128; }
