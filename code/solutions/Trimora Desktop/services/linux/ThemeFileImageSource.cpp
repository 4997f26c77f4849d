/*
 * Finds theme icon names by MIME type and makes thumbnails on worker threads. A request queues a
 * task that opens the file through a device counting JPEG scans, decodes it within pixel and
 * memory limits, and posts the result to answers_, whose thread runs the callback; a failure
 * arrives there as a null picture. The device looks at the stop flag on each read, which is how
 * the destructor ends decodes under way.
 */
#include "services/linux/ThemeFileImageSource.h"

#include <cstring>

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QtMath>

#include "platform/jpegscans/ScanCounter.h"

namespace {

constexpr int kThumbnailSide = 32;
// A picture that needs more than this to decode gets no thumbnail (its type's icon is shown).
constexpr int kDecodeLimitMegabytes = 128;
constexpr int kDecoderThreads = 2;

QString toQString(const std::u16string& text) { return QString::fromStdU16String(text); }

// The picture's file as the toolkit's decoders read it. It counts a JPEG's scans as they go by and
// ends each read where a scan begins, so the decoder comes back for more between any two scans;
// a read past jpegscans::kMaxScans, or once asked to stop, fails, which ends any decoder soon.
class ThumbnailFile : public QIODevice {
public:
    ThumbnailFile(const QString& path, const std::atomic<bool>* stop) : file_(path), stop_(stop) {}

    bool open(OpenMode) override {
        return file_.open(QIODevice::ReadOnly) && QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    qint64 size() const override { return file_.size(); }
    bool seek(qint64 position) override { return QIODevice::seek(position) && file_.seek(position); }
    bool tooManyScans() const { return scans_.exceeded(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if ((stop_ != nullptr && stop_->load()) || scans_.exceeded())
            return -1;
        const qint64 at = file_.pos();
        const qint64 got = file_.read(data, maxSize);
        // Decoders look ahead and go back: each byte is counted once, in file order.
        if (got <= 0 || at > counted_ || at + got <= counted_)
            return got;
        // Only the bytes past counted_ are new. With counted_ at 100, a read of 80 bytes at 60 has
        // 40 known ones; if the counter takes 25 of the other 40, 65 are returned, counted_
        // becomes 125 and the file goes back to 125, where the next read in order starts.
        const qint64 known = counted_ - at;
        const qint64 taken = known + static_cast<qint64>(scans_.feedToScan(
                                         reinterpret_cast<const std::uint8_t*>(data + known), std::size_t(got - known)));
        counted_ = at + taken;
        if (taken < got && !file_.seek(at + taken))
            return -1;
        return taken;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QFile file_;
    const std::atomic<bool>* stop_;
    jpegscans::ScanCounter scans_;
    qint64 counted_ = 0;
};

// Expects 32 bits per pixel, which makeThumbnail() ensures by its last conversion; rows are copied
// singly into a buffer without padding.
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
    // The flag comes first so that running decoders fail at their next read. The wait must end
    // before the members go, because the tasks use this object, stopping_ and answers_.
    stopping_ = true;
    decoders_.clear();
    decoders_.waitForDone();
}

std::u16string ThemeFileImageSource::themeIconName(const std::u16string& path) {
    const QMimeType type = mimeTypes_.mimeTypeForFile(toQString(path), QMimeDatabase::MatchExtension);
    auto known = iconNames_.find(type.name());
    // An empty name is stored too, so a type without a theme icon is looked up only once.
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
    // Rounded up, so a scale of 1.1 gives 36 pixels, not 35.
    const int side = qCeil(kThumbnailSide * qGuiApp->devicePixelRatio());
    decoders_.start([this, file = toQString(path), side, done = std::move(done)] {
        std::shared_ptr<const FileImage> picture = toFileImage(makeThumbnail(file, side, &stopping_));
        QMetaObject::invokeMethod(
            &answers_, [done, picture = std::move(picture)] { done(picture); }, Qt::QueuedConnection);
    });
}

QImage ThemeFileImageSource::makeThumbnail(const QString& path, int side, const std::atomic<bool>* stop) {
    ThumbnailFile file(path, stop);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(kDecodeLimitMegabytes);
    const QSize full = reader.size();
    // The product is taken in 64 bits, as two int sides could overflow; 8192 x 8192 is just
    // allowed.
    if (!full.isValid() || qint64(full.width()) * full.height() > kMaxPicturePixels)
        return {};
    // Decoders that can scale (JPEG) decode at the thumbnail's size at once.
    if (reader.supportsOption(QImageIOHandler::ScaledSize) && (full.width() > side || full.height() > side))
        reader.setScaledSize(full.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    // A decoder may still return a partly filled picture after its reads failed, so the reasons
    // for failing are asked again.
    if (image.isNull() || file.tooManyScans() || (stop != nullptr && stop->load()))
        return {};
    // For decoders that cannot scale. The box is square, so a picture turned by its orientation
    // still fits.
    if (image.width() > side || image.height() > side)
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
