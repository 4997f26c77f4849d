/*
 * Checks how thumbnails and theme icons for files are made, delivered and drawn. Most thumbnail
 * tests write pictures into a temporary folder and call makeThumbnail, which answers on the spot;
 * two go through requestThumbnail, whose callback runs from the event loop and must not run once
 * the source is destroyed. Generated pictures that are costly to decode test the limits and the
 * stopping of a decode. The icon test swaps in a small theme of its own, and the drawing test
 * paints a hand-made image and reads pixels at its edges.
 */
#include <map>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QIcon>
#include <QPainter>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include "HostilePictures.h"
#include "TestSupport.h"
#include "platform/jpegscans/ScanLimit.h"
#include "services/linux/ThemeFileImageSource.h"
#include "ui/report/FileImagePainter.h"

namespace {

QString pathOf(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }
std::u16string u16(const std::filesystem::path& path) { return pathOf(path).toStdU16String(); }

// A picture of the size with its left half red and its right half blue.
void writePicture(const std::filesystem::path& path, QSize size, const char* format) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The painter is a temporary, so it has ended before the image is saved. For a width of 64 it
    // paints columns 0 to 31 red.
    QPainter(&image).fillRect(0, 0, size.width() / 2, size.height(), Qt::red);
    // A failure returns from this helper alone; the test that called it goes on to its own checks.
    ASSERT_TRUE(image.save(pathOf(path), format)) << path;
}

TEST(FileImages, ThumbnailsFitThirtyTwoPixelsKeepTheirShapeAndBrokenFilesGiveNone) {
    trmtest::TempDir dir;
    struct Case {
        const char* name;
        QSize size;
        const char* format;
        // The longer side comes down to 32 and the other follows: 400x200 is divided by 12.5 and
        // gives 32x16. A picture already within 32x32 is not enlarged, so 10x6 stays as it is.
        QSize thumbnail;
    } const cases[] = {
        {"wide.png", {64, 16}, "PNG", {32, 8}},
        {"photo.jpg", {400, 200}, "JPEG", {32, 16}},
        {"scan.tif", {50, 100}, "TIFF", {16, 32}},
        {"small.png", {10, 6}, "PNG", {10, 6}},
    };
    for (const Case& c : cases) {
        writePicture(dir / c.name, c.size, c.format);
        const QImage thumbnail = ThemeFileImageSource::makeThumbnail(pathOf(dir / c.name), 32);
        EXPECT_EQ(thumbnail.size(), c.thumbnail) << c.name;
        EXPECT_EQ(thumbnail.format(), QImage::Format_ARGB32_Premultiplied);
        // The left edge must still be red, which fails if the picture is mirrored or red and blue
        // change places. The threshold of 200 leaves room for the colour shifts of JPEG.
        EXPECT_EQ(thumbnail.pixelColor(0, thumbnail.height() / 2).red() > 200, true) << c.name;
    }
    // The first eight bytes are a valid PNG signature, so the file passes for a PNG until its
    // contents are read.
    trmtest::writeFile(dir / "broken.png", "\x89PNG\r\n\x1a\n not a picture");
    EXPECT_TRUE(ThemeFileImageSource::makeThumbnail(pathOf(dir / "broken.png"), 32).isNull());
    EXPECT_TRUE(ThemeFileImageSource::makeThumbnail(pathOf(dir / "missing.jpg"), 32).isNull());
}

TEST(FileImages, ThumbnailsArriveThroughTheEventLoopAndNotAfterTheSourceIsGone) {
    trmtest::TempDir dir;
    writePicture(dir / "photo.jpg", {64, 64}, "JPEG");
    // Outlives the source, because the callbacks write to it by reference and the last check reads
    // it after the block.
    std::map<std::u16string, std::shared_ptr<const FileImage>> arrived;
    {
        ThemeFileImageSource source;
        QEventLoop loop;
        for (const char* name : {"photo.jpg", "missing.jpg"}) {
            // The path is captured by value, as each request needs its own key. A file that cannot
            // be read must answer too, with null, or the count would not reach two.
            source.requestThumbnail(u16(dir / name), [&, path = u16(dir / name)](std::shared_ptr<const FileImage> picture) {
                arrived[path] = std::move(picture);
                if (arrived.size() == 2)
                    loop.quit();
            });
        }
        // No callback may run inside requestThumbnail itself; the answers wait for the loop below.
        EXPECT_TRUE(arrived.empty());
        // If an answer does not come, the loop ends after ten seconds and the size check fails
        // instead of the test hanging.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        ASSERT_EQ(arrived.size(), 2u);
        EXPECT_EQ(arrived[u16(dir / "missing.jpg")], nullptr);
        const auto& photo = arrived[u16(dir / "photo.jpg")];
        ASSERT_NE(photo, nullptr);
        EXPECT_EQ(photo->kind, FileImage::Kind::Thumbnail);
        EXPECT_EQ(photo->width, 32);
        EXPECT_EQ(photo->pixels.size(), 32u * 32u);

        // Emptied so that an entry found after the block can only be from the request below. No
        // events are processed between that request and the end of the source.
        arrived.clear();
        source.requestThumbnail(u16(dir / "photo.jpg"),
                                [&](std::shared_ptr<const FileImage> picture) { arrived[u"late"] = std::move(picture); });
    }
    // Gives a callback still in the queue its chance to run; it would add the "late" entry.
    QApplication::processEvents();
    EXPECT_TRUE(arrived.empty());
}

// Pictures that would cost seconds for 32 pixels get their type's icon, at once: a PNG of more pixels
// than the cap (every row of it would be decoded) and a JPEG of more scans than encoders write.
TEST(FileImages, PicturesPastThePixelCapOrTheScanLimitGetNoThumbnail) {
    trmtest::TempDir dir;
    // 65535 x 65535 is about 4.3 billion pixels.
    hostilepictures::writeZeroPng(dir / "zeros.png", 65535, 65535, 3);
    trmtest::writeFile(dir / "scans.jpg", hostilepictures::manyScanJpeg(512, 512, 2000));
    // Exactly as many scans as the limit allows, so this one must still get its thumbnail, as the
    // last line of the test checks.
    trmtest::writeFile(dir / "limit.jpg", hostilepictures::manyScanJpeg(512, 512, jpegscans::kMaxScans));
    for (const char* name : {"zeros.png", "scans.jpg"}) {
        QElapsedTimer timer;
        timer.start();
        EXPECT_TRUE(ThemeFileImageSource::makeThumbnail(pathOf(dir / name), 32).isNull()) << name;
        // A null result alone would not show that the decode was avoided, so the time is checked
        // as well.
        EXPECT_LT(timer.elapsed(), 5000) << name;
    }
    EXPECT_EQ(ThemeFileImageSource::makeThumbnail(pathOf(dir / "limit.jpg"), 32).size(), QSize(32, 32));
}

// Exit never waits for a thumbnail: the source going away stops the decode being made, between
// two scans of a JPEG that holds all of them in its first few kilobytes. What remains is one pass
// that fills in the missing detail, a fifth of the whole decode; the machine's load slows both.
TEST(FileImages, ASourceGoingAwayStopsTheDecodeAtOnce) {
    trmtest::TempDir dir;
    // Within both limits, and long to decode: each scan goes over 262,144 blocks.
    trmtest::writeFile(dir / "large.jpg", hostilepictures::manyScanJpeg(4096, 4096, jpegscans::kMaxScans));
    // The full decode on this machine is the yardstick for the times below, in place of a fixed
    // number of milliseconds.
    QElapsedTimer whole;
    whole.start();
    EXPECT_EQ(ThemeFileImageSource::makeThumbnail(pathOf(dir / "large.jpg"), 32).size(), QSize(32, 32));
    const qint64 decode = whole.elapsed();

    QElapsedTimer timer;
    {
        ThemeFileImageSource source;
        source.requestThumbnail(u16(dir / "large.jpg"), [](std::shared_ptr<const FileImage>) {});
        QThread::msleep(static_cast<unsigned long>(decode / 10)); // well into the scans
        // Started as the last statement of the block, so it times the destruction of the source.
        // If the whole decode takes 2000 ms, the source goes away after about 200 ms and has to be
        // gone in less than 1000 ms, while finishing the decode would take some 1800 ms more.
        timer.start();
    }
    EXPECT_LT(timer.elapsed(), decode / 2) << "the whole decode took " << decode << " ms";
}

TEST(FileImages, ThemeIconsAreFoundByTheFilesTypeElseNone) {
    trmtest::TempDir dir;
    std::filesystem::create_directories(dir / "Test" / "32x32" / "mimetypes");
    trmtest::writeFile(dir / "Test" / "index.theme",
                       "[Icon Theme]\nName=Test\nDirectories=32x32/mimetypes\n\n[32x32/mimetypes]\nSize=32\nType=Fixed\n");
    writePicture(dir / "Test" / "32x32" / "mimetypes" / "application-pdf.png", {32, 32}, "PNG");
    writePicture(dir / "Test" / "32x32" / "mimetypes" / "x-office-document.png", {32, 32}, "PNG");
    // The theme settings of QIcon hold for the whole process, so they are kept here and put back
    // at the end for the other tests. The checks between are EXPECT, not ASSERT, so that a failed
    // one still reaches the restoring lines.
    const QStringList paths = QIcon::themeSearchPaths();
    const QString theme = QIcon::themeName();
    QIcon::setThemeSearchPaths({pathOf(dir.path())});
    QIcon::setThemeName(u"Test"_qs);

    ThemeFileImageSource source;
    // The test writes no files at these paths: the type has to come from the name.
    EXPECT_EQ(source.themeIconName(u"/x/report.pdf"), u"application-pdf");
    EXPECT_EQ(source.themeIconName(u"/x/letter.docx"), u"x-office-document"); // by its generic icon
    // The test theme holds no icon for spreadsheets, neither the exact nor the generic one.
    EXPECT_EQ(source.themeIconName(u"/x/sheet.xlsx"), u"");

    QIcon::setThemeName(theme);
    QIcon::setThemeSearchPaths(paths);
}

TEST(FileImages, PicturesAreCentredSixteenPixelsInAndTextFollowsAtFortyTwo) {
    auto thumbnail = std::make_shared<FileImage>();
    thumbnail->kind = FileImage::Kind::Thumbnail;
    thumbnail->width = 20;
    thumbnail->height = 10;
    // 20 x 10 pixels of opaque green.
    thumbnail->pixels.assign(200, 0xFF00FF00u);
    QImage canvas(100, 42, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    // The result is where the text starts: 30 + 42 = 72. Without a picture it is the same, so that
    // the texts of all rows line up.
    EXPECT_EQ(drawFileImage(painter, thumbnail, 30, QRect(0, 0, 100, 42)), 72);
    EXPECT_EQ(drawFileImage(painter, nullptr, 30, QRect(0, 0, 100, 42)), 72);
    painter.end();
    // The picture's centre lies 16 pixels in from x = 30, at 46, and at half the height of 42, at
    // 21. Its 20 x 10 pixels therefore cover columns 36 to 55 and rows 16 to 25: the first two
    // checks read opposite corners, the last two the pixels just left of it and just above it.
    EXPECT_EQ(canvas.pixelColor(36, 16), QColor(Qt::green));
    EXPECT_EQ(canvas.pixelColor(55, 25), QColor(Qt::green));
    EXPECT_EQ(canvas.pixelColor(35, 25), QColor(Qt::white));
    EXPECT_EQ(canvas.pixelColor(46, 15), QColor(Qt::white));
}

} // namespace
