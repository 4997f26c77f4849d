// Drawing a file's picture left of its name in a list cell.
#pragma once

#include <memory>

#include <QPainter>
#include <QRect>

#include "services/FileImage.h"

// Where a cell's text begins, from where its picture begins.
inline constexpr int kFileImageTextOffset = 42;

// The picture's width taken into account: its horizontal centre is x + 16, vertically centred in
// the cell; returns where the cell's text begins (x + 42), also when there is no picture.
int drawFileImage(QPainter& painter, const std::shared_ptr<const FileImage>& picture, int x, const QRect& cell);
