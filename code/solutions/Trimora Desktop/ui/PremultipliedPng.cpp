/*
 * Loads a PNG and, when it has alpha, multiplies the colours in place with a fixed rounding.
 */
#include "ui/PremultipliedPng.h"

QImage loadPremultipliedPng(const QString& path) {
    QImage image(path, "PNG");
    if (image.isNull())
        return {};
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    image = image.convertToFormat(QImage::Format_ARGB32);
    // Qt's own premultiplication rounds differently; the bars expect exactly this.
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(row[x]);
            if (a == 255)
                continue;
            // Adding 127 rounds to the nearest value: 201 at alpha 128 gives 25855 / 255 = 101,
            // where plain division would give 100.
            auto times = [a](int c) { return (c * a + 127) / 255; };
            row[x] = qRgba(times(qRed(row[x])), times(qGreen(row[x])), times(qBlue(row[x])), a);
        }
    }
    // Changes only the format label; convertToFormat would multiply the colours a second time.
    image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    return image;
}
