// How the program writes numbers (the size texts of its lists, totals and questions): as Qt's
// locale of the user writes them, the same locale its dates come from.
#pragma once

#include <QLocale>

#include "workflow/common/SizeText.h"

// The separators and digit groups of the locale.
NumberFormat numberFormatOf(const QLocale& locale);

// Makes the system locale's the program's (NumberFormat::setUser). Call once at start-up.
void installProgramNumberFormat();
