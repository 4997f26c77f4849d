/*
 * Turns a file's picture into a pixmap for the pixel ratio of the painting device and draws it
 * centred; a picture that yields no pixmap leaves its place blank and the text where it was.
 */
#include "ui/report/FileImagePainter.h"

#include <QIcon>

#include "ui/icons/ProgramIcons.h"

namespace {

constexpr int kIconSide = 32;

QPixmap pixmapOf(const FileImage& picture, qreal ratio) {
    switch (picture.kind) {
    case FileImage::Kind::ProgramIcon:
        return programIcon(picture.programIcon, kIconSide, ratio);
    case FileImage::Kind::ThemeIcon:
        return QIcon::fromTheme(QString::fromStdU16String(picture.themeIcon)).pixmap(QSize(kIconSide, kIconSide), ratio);
    case FileImage::Kind::Thumbnail: {
        // The image below reads width times height pixels from the buffer, so 48 by 32 needs
        // exactly 1536 elements; any other count gives a null pixmap.
        if (picture.width <= 0 || picture.height <= 0 ||
            picture.pixels.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height))
            return {};
        QImage image(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width, picture.height,
                     picture.width * 4, QImage::Format_ARGB32_Premultiplied);
        QPixmap pixmap = QPixmap::fromImage(image);
        // At ratio 2 a thumbnail 64 pixels wide is drawn 32 wide.
        pixmap.setDevicePixelRatio(ratio);
        return pixmap;
    }
    }
    return {};
}

} // namespace

int drawFileImage(QPainter& painter, const std::shared_ptr<const FileImage>& picture, int x, const QRect& cell) {
    if (picture) {
        const QPixmap pixmap = pixmapOf(*picture, painter.device()->devicePixelRatioF());
        if (!pixmap.isNull()) {
            const QSizeF size = pixmap.deviceIndependentSize();
            // With x = 10 a picture 24 wide starts at 10 + 16 - 12 = 14.
            const QPointF at(x + kIconSide / 2 - size.width() / 2, cell.top() + (cell.height() - size.height()) / 2);
            painter.drawPixmap(at, pixmap);
        }
    }
    return x + kFileImageTextOffset;
}
