// The program's own pictures by resource id (fileicons/ProgramIconIds.h): the file-kind and
// status icons, drawn for the size and scale asked, and the empty list's drop picture.
#pragma once

#include <QImage>
#include <QPixmap>

// The icon as a square of side logical pixels at the scale; a null pixmap for an id that is no
// icon of the program. Kept once drawn. User-interface thread only.
QPixmap programIcon(int id, int side, qreal devicePixelRatio);
// The drop picture with its colours multiplied by alpha; null when it cannot be loaded.
QImage dropPicture();
