/*
 * Builds one entry for each status, with a single real picture among missing files, and checks the
 * sums, counts and file checks against it.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/os/Files.h"
#include "workflow/filelist/FileList.h"

namespace {

TEST(FileList, SumsAndCountsOverTheEntries) {
    trmtest::TempDir dir;
    // The picture is made by Python with Pillow, so that the JPEG detection gets a real file.
    ASSERT_EQ(trmtest::run({trmtest::python(), "-c", "import sys; from PIL import Image; Image.new('RGB', (8, 8)).save(sys.argv[1])",
                            (dir / "a.jpg").string()}).exitCode, 0);
    const std::uint64_t jpegSize = std::filesystem::file_size(dir / "a.jpg");
    const std::u16string a = os::fromNativePath((dir / "a.jpg").string());
    const std::u16string missing = os::fromNativePath((dir / "missing.pptx").string());

    FileList files;
    // Entries are added in status order, so an entry's index equals its status and files[1] is the
    // picture.
    for (int status = OptimizeStatusNotProcessed; status <= OptimizeStatusError; ++status) {
        files.push_back(std::make_shared<FileToOptimize>(status == OptimizeStatusOptimized ? a : missing));
        files.back()->status = status;
    }
    EXPECT_EQ(files[1]->originalSize, jpegSize);
    EXPECT_EQ(files[0]->originalSize, 0u);
    // The integer division may round down, so the reduction is only near 75.
    files[1]->setOptimizedSize(jpegSize / 4);
    EXPECT_NEAR(files[1]->reduction, 75.0, 0.5);
    files[0]->setOptimizedSize(10); // no original size: no reduction, no division by zero
    EXPECT_DOUBLE_EQ(files[0]->reduction, 0.0);

    EXPECT_EQ(totalOriginalSize(files), jpegSize);
    // Entry 0 adds its result of 10 although its original size is 0; the other missing files add
    // nothing.
    EXPECT_EQ(totalResultSize(files), jpegSize / 4 + 10);
    EXPECT_EQ(listedFilesSize({a, missing, a}), 2 * jpegSize);
    EXPECT_EQ(countProblemFiles(files), 3);    // 2, 3, 4
    EXPECT_EQ(countUnfinishedFiles(files), 3); // 0, 5, 6
    EXPECT_TRUE(isJPEGFile(a));
    EXPECT_FALSE(isJPEGFile(missing));
    EXPECT_EQ(fileSizeOf(os::fromNativePath(dir.path().string())), 0u); // a folder has no size
}

} // namespace
