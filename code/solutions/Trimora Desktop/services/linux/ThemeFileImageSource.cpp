#include "services/linux/ThemeFileImageSource.h"

#include <cstring>

#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QtMath>

namespace {

constexpr int kThumbnailSide = 32;
// A picture that needs more than this to decode gets no thumbnail (its type's icon is shown).
constexpr int kDecodeLimitMegabytes = 128;
constexpr int kDecoderThreads = 2;

QString toQString(const std::u16string& text) { return QString::fromStdU16String(text); }

std::shared_ptr<const FileImage> toFileImage(const QImage& image) {
    if (image.isNull())
        return nullptr;
    auto picture = std::make_shared<FileImage>();
    picture->kind = FileImage::Kind::Thumbnail;
    picture->width = image.width();
    picture->height = image.height();
    picture->pixels.resize(static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(&picture->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width())],
                    image.constScanLine(y), static_cast<std::size_t>(image.width()) * sizeof(std::uint32_t));
    return picture;
}

} // namespace

ThemeFileImageSource::ThemeFileImageSource() { decoders_.setMaxThreadCount(kDecoderThreads); }

ThemeFileImageSource::~ThemeFileImageSource() {
    decoders_.clear();
    decoders_.waitForDone();
}

std::u16string ThemeFileImageSource::themeIconName(const std::u16string& path) {
    const QMimeType type = mimeTypes_.mimeTypeForFile(toQString(path), QMimeDatabase::MatchExtension);
    auto known = iconNames_.find(type.name());
    if (known == iconNames_.end()) {
        QString name;
        if (QIcon::hasThemeIcon(type.iconName()))
            name = type.iconName();
        else if (QIcon::hasThemeIcon(type.genericIconName()))
            name = type.genericIconName();
        known = iconNames_.insert(type.name(), name);
    }
    return known->toStdU16String();
}

void ThemeFileImageSource::requestThumbnail(const std::u16string& path, ThumbnailDone done) {
    const int side = qCeil(kThumbnailSide * qGuiApp->devicePixelRatio());
    decoders_.start([this, file = toQString(path), side, done = std::move(done)] {
        std::shared_ptr<const FileImage> picture = toFileImage(makeThumbnail(file, side));
        QMetaObject::invokeMethod(
            &answers_, [done, picture = std::move(picture)] { done(picture); }, Qt::QueuedConnection);
    });
}

QImage ThemeFileImageSource::makeThumbnail(const QString& path, int side) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(kDecodeLimitMegabytes);
    const QSize full = reader.size();
    // Decoders that can scale (JPEG) decode at the thumbnail's size at once.
    if (full.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize) && (full.width() > side || full.height() > side))
        reader.setScaledSize(full.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (image.width() > side || image.height() > side)
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
