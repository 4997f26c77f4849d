/*
 * These tests drive the cache through a scripted image source, which records each requested path
 * and delivers a thumbnail only when answerNext is called. That makes the time between request and
 * arrival visible, so the icons shown meanwhile, the eviction order and late answers can be
 * checked without decoding files. Answers go to the oldest open request first, so the order of
 * lookups decides which file each answer belongs to.
 */
#include "fileicons/FileIconCache.h"

#include <gtest/gtest.h>

#include "fileicons/FileIconSource.h"
#include "fileicons/ProgramIconIds.h"
#include "services/fakes/FakeDesktopServices.h"

namespace {

// The width serves as a mark by which a test recognises the picture; with a height of 1 the pixel
// count equals it.
std::shared_ptr<const FileImage> thumbnail(int width) {
    auto picture = std::make_shared<FileImage>();
    picture->kind = FileImage::Kind::Thumbnail;
    picture->width = width;
    picture->height = 1;
    picture->pixels.assign(static_cast<std::size_t>(width), 0xFF102030u);
    return picture;
}

// Gives 0 for null and for theme icons or thumbnails, so a comparison with an icon id also checks
// the kind of picture.
int programIcon(const std::shared_ptr<const FileImage>& picture) {
    return picture && picture->kind == FileImage::Kind::ProgramIcon ? picture->programIcon : 0;
}

// Distinct paths for 0 to 675: 1 gives "/pictures/pAb.jpg" and 100 gives "/pictures/pDw.jpg", as
// 100 = 3 * 26 + 22.
std::u16string numbered(int i) { return u"/pictures/p" + std::u16string(1, static_cast<char16_t>(u'A' + i / 26)) +
                                        std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u".jpg"; }

class FileIconCacheTest : public ::testing::Test {
protected:
    FakeDesktopServices services;
    ScriptedFileImageSource& source = *services.fileImages;
    FileIconCache cache;
};

TEST_F(FileIconCacheTest, OtherFilesShowTheThemeIconElseTheProgramsIconOfTheirKind) {
    source.themeIcons[u"/docs/themed.pdf"] = u"application-pdf";
    struct Case {
        std::u16string path;
        int programIcon;
    } const cases[] = {
        {u"/docs/a.pdf", IDI_FILE_PDF},      {u"/docs/a.PPTX", IDI_FILE_POWERPOINT}, {u"/docs/a.doc", IDI_FILE_WORD},
        {u"/docs/a.xlsm", IDI_FILE_EXCEL},   {u"/docs/a.zip", IDI_FILE_ZIP},          {u"/docs/notes.txt", 0},
        {u"/docs/no-extension", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(programIcon(cache.lookup(c.path)), c.programIcon) << c.path.size();
    const auto themed = cache.lookup(u"/docs/themed.pdf");
    ASSERT_NE(themed, nullptr);
    EXPECT_EQ(themed->kind, FileImage::Kind::ThemeIcon);
    EXPECT_EQ(themed->themeIcon, u"application-pdf");
    EXPECT_EQ(cache.lookup(u""), nullptr);
    // None of these paths is a picture file, so no thumbnail was asked for.
    EXPECT_TRUE(source.requested.empty());
}

TEST_F(FileIconCacheTest, APictureShowsItsKindUntilItsThumbnailArrivesOnceAndThenTheThumbnail) {
    int arrivals = 0;
    const auto handle = cache.onPictureArrived([&] { ++arrivals; });
    EXPECT_EQ(programIcon(cache.lookup(u"/p/photo.jpg")), IDI_FILE_JPEG);
    // The second lookup finds the request still pending and must not add another, as the list of
    // requests below shows.
    EXPECT_EQ(programIcon(cache.lookup(u"/p/photo.jpg")), IDI_FILE_JPEG);
    EXPECT_EQ(programIcon(cache.lookup(u"/p/scan.TIF")), IDI_FILE_TIFF);
    EXPECT_EQ(programIcon(cache.lookup(u"/p/shot.png")), IDI_FILE_PNG);
    EXPECT_EQ(source.requested, (std::vector<std::u16string>{u"/p/photo.jpg", u"/p/scan.TIF", u"/p/shot.png"}));

    const auto picture = thumbnail(32);
    source.answerNext(picture);
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(cache.lookup(u"/p/photo.jpg"), picture);
    // A file that gives no thumbnail keeps its icon and is not asked again at the next paint.
    source.answerNext(nullptr);
    // The null answer is stored but runs no listener, so the count stays at 1.
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(programIcon(cache.lookup(u"/p/scan.TIF")), IDI_FILE_TIFF);
    EXPECT_EQ(source.requested.size(), 3u);
}

TEST_F(FileIconCacheTest, TheLeastRecentlyDrawnThumbnailLeavesFirst) {
    // Each request is answered before the next lookup, so the entries get the use stamps 0 to 99
    // in order.
    for (int i = 0; i < static_cast<int>(FileIconCache::kCapacity); ++i) {
        cache.lookup(numbered(i));
        source.answerNext(thumbnail(i + 1));
    }
    // Drawing the first again makes the second the oldest.
    EXPECT_EQ(cache.lookup(numbered(0))->width, 1);
    // The first entry now has stamp 100, so storing this one evicts the entry with stamp 1, which
    // is numbered(1).
    cache.lookup(numbered(100));
    source.answerNext(thumbnail(101));
    EXPECT_EQ(cache.lookup(numbered(100))->width, 101);
    EXPECT_EQ(cache.lookup(numbered(0))->width, 1);
    // Cleared so that the request made by the next lookup stands alone in the list.
    source.requested.clear();
    EXPECT_EQ(programIcon(cache.lookup(numbered(1))), IDI_FILE_JPEG);
    EXPECT_EQ(source.requested, std::vector<std::u16string>{numbered(1)});
    // The request for numbered(1) is still unanswered, so nothing more was evicted and numbered(2)
    // keeps its width of 3.
    EXPECT_EQ(cache.lookup(numbered(2))->width, 3);
}

TEST_F(FileIconCacheTest, AThumbnailArrivingAfterTheCacheOrTheListenerIsGoneIsDropped) {
    int arrivals = 0;
    {
        // Destroyed with its request still open, so the first answer below finds no State to store
        // into.
        FileIconCache shortLived;
        shortLived.lookup(u"/p/a.png");
    }
    auto handle = cache.onPictureArrived([&] { ++arrivals; });
    cache.lookup(u"/p/b.png");
    source.answerNext(thumbnail(4));
    handle.reset();
    // This answers b.png: the cache is alive, but the listener's handle is gone, so nothing is
    // counted.
    source.answerNext(thumbnail(4));
    EXPECT_EQ(arrivals, 0);
}

TEST_F(FileIconCacheTest, SourceDrawsTheGenericIconForAnEmptyPathAndTheKindWithoutCache) {
    EXPECT_EQ(programIcon(FileIconSource(u"", &cache).picture()), IDI_FILE_GENERIC);
    EXPECT_EQ(programIcon(FileIconSource(u"/x/a.png", nullptr).picture()), IDI_FILE_PNG);
    EXPECT_TRUE(source.requested.empty());
    // The same icon as without a cache, but this time the lookup also requests the thumbnail.
    EXPECT_EQ(programIcon(FileIconSource(u"/x/a.png", &cache).picture()), IDI_FILE_PNG);
    EXPECT_EQ(source.requested.size(), 1u);
}

} // namespace
