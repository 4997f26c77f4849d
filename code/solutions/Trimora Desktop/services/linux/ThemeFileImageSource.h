// The desktop's pictures of files over Qt: the icon theme's icon of a file's MIME type (known by
// its extension) and thumbnails of pictures, decoded on a thread pool of their own and handed back
// through the event loop.
#pragma once

#include <atomic>

#include <QHash>
#include <QImage>
#include <QMimeDatabase>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include "services/IFileImageSource.h"

class ThemeFileImageSource : public IFileImageSource {
public:
    ThemeFileImageSource();
    // Drops the thumbnails not yet started and stops those being decoded: their decoder reads no
    // further, so it ends within a moment, whatever the picture.
    ~ThemeFileImageSource() override;

    std::u16string themeIconName(const std::u16string& path) override;
    // The thumbnail fits a square of 32 pixels at the screens' largest scale.
    void requestThumbnail(const std::u16string& path, ThumbnailDone done) override;

    // The picture at the path scaled down to fit a square of side pixels (never enlarged, turned as
    // its orientation says, colours multiplied by alpha); a null image when it cannot be read, has
    // more than kMaxPicturePixels pixels, is a JPEG of more scans than jpegscans::kMaxScans, would
    // take more memory than a thumbnail may, or stop became true meanwhile. Any thread.
    static QImage makeThumbnail(const QString& path, int side, const std::atomic<bool>* stop = nullptr);

    // Larger pictures get their type's icon: every row of them would be decoded (or, for a
    // progressive JPEG, held as coefficients) for 32 pixels. 64 megapixels: a large camera's photo.
    static constexpr qint64 kMaxPicturePixels = qint64(1) << 26;

private:
    QMimeDatabase mimeTypes_;
    QHash<QString, QString> iconNames_; // by MIME type name
    QObject answers_;                   // the queued answers are dropped with it
    std::atomic<bool> stopping_{false}; // the decoders' files read nothing more once it is set
    QThreadPool decoders_;
};
