// The command-bar dialogs' picture: a PNG whose colours are multiplied by their alpha, as the
// bars draw it.
#pragma once

#include <QImage>
#include <QString>

// The picture at the path (a file or a ":/" resource) as 32-bit pixels, each colour channel c of
// a pixel whose alpha a is below 255 made (c * a + 127) / 255. A null image when the picture
// cannot be read.
QImage loadPremultipliedPng(const QString& path);
