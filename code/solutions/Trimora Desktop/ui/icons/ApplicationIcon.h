// The program's icon: "trimora" of the desktop's icon theme (installed into hicolor), else the
// same pictures built into the program, so a window has it also when the program runs from the
// build tree or the theme lacks it.
#pragma once

#include <QIcon>

QIcon applicationIcon();
// Makes it the icon of every window of the program that sets none of its own.
void installApplicationIcon();
