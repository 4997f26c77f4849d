/*
 * Checks the order of the skip decision and the tolerance for the recorded size of a tagged office
 * file. The fixture's decide() passes type, path and size separately, so most cases need only a
 * one-byte file and an invented size. PDF tags are answered by a callback, while office tags are
 * written into a real document and read back from it.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "TRMMenuAddin/skip/ShouldOptimizeFileImpl.h"
#include "TestSupport.h"
#include "engine/tags/OfficeFileTag.h"
#include "engine/xml/XMLPlatform.h"
#include "platform/os/Files.h"
#include "settings/object/IOptimizeSubSettings.h"

namespace fs = std::filesystem;
using T = DetectFileType;
using R = IShouldOptimizeFile;

namespace {

// PNG and TIFF stay selected whatever the value of all, so that a TypeNotSelected for them can
// only come from the class under test. The minimum of 200 KB puts the limit at 204800 bytes.
struct Selection : IOptimizeSubSettings {
    bool all = true;
    bool reoptimize = false;
    bool getOptimizePowerPoint() const override { return all; }
    bool getOptimizeWord() const override { return all; }
    bool getOptimizeExcel() const override { return all; }
    bool getOptimizeJPEG() const override { return all; }
    bool getOptimizePDF() const override { return all; }
    bool getOptimizePNG() const override { return true; }
    bool getOptimizeTIFF() const override { return true; }
    bool getOptimizeZip() const override { return all; }
    bool getReoptimizeOptimizedFiles() const override { return reoptimize; }
    unsigned int getOptimizeMinimumSize() const override { return 200; }
    bool getOriginalDatetime() const override { return false; }
};

class ShouldOptimizeFileImplTest : public ::testing::Test {
protected:
    int decide(T::Type type, const fs::path& path, std::int64_t size) {
        return skip_.shouldOptimize(type, os::fromNativePath(path.string()), size, selection_, nullptr, nullptr);
    }
    XMLPlatformUse xml_;
    trmtest::TempDir dir_;
    Selection selection_;
    bool pdfTagged_ = true;
    // The callback reads pdfTagged_ at each call, through this, and says yes for any path.
    ShouldOptimizeFileImpl skip_{[this](const std::u16string&) { return pdfTagged_; }};
};

TEST_F(ShouldOptimizeFileImplTest, SizeFirstThenTypeThenTag) {
    const fs::path any = dir_ / "any";
    trmtest::writeFile(any, "x");
    // 204799 is the last size that is too small and 204800 the first that passes. An unreadable
    // size of -1 counts as 0 KB and so is too small as well.
    const std::tuple<T::Type, std::int64_t, int> cases[] = {
        {T::WordOpenXML, 204799, R::TooSmall},
        {T::WordOpenXML, -1, R::TooSmall},
        {T::PNG, 204799, R::TooSmall},          // the size is tested before the type
        {T::PNG, 204800, R::TypeNotSelected},   // PNG and TIFF are never selected here
        {T::TIFF, 900000, R::TypeNotSelected},
        {T::SignedOpenXML, 900000, R::TypeNotSelected},
        {T::Zip, 204800, R::Optimize},          // a zip archive is never taken as optimised
        {T::PDF, 204800, R::AlreadyOptimized},
        {T::JPEG, 204800, R::Optimize},         // no JPEG at all: no tag
        {T::WordOpenXML, 204800, R::Optimize},  // no tag readable
    };
    for (const auto& [type, size, expected] : cases)
        EXPECT_EQ(decide(type, any, size), expected) << type << " " << size;
    // The PDF tag library finds no tag in a file that is no PDF.
    ShouldOptimizeFileImpl library;
    EXPECT_EQ(library.shouldOptimize(T::PDF, os::fromNativePath(any.string()), 204800, selection_, nullptr, nullptr),
              R::Optimize);
    selection_.all = false;
    EXPECT_EQ(decide(T::Zip, any, 204800), R::TypeNotSelected);
    selection_.all = true;
    selection_.reoptimize = true;
    // The callback still reports a tag, but the wish to optimise again decides before it is asked.
    EXPECT_EQ(decide(T::PDF, any, 204800), R::Optimize);
}

TEST_F(ShouldOptimizeFileImplTest, TaggedOfficeFileWithinHalfAKilobyteOfItsRecordedSize) {
    TRM_REQUIRE_CORPUS("office");
    const fs::path docx = dir_ / "tagged.docx";
    fs::copy_file(trmtest::corpusDir("office") / "issue_51265_3.docx", docx);
    const std::u16string path = os::fromNativePath(docx.string());
    // Records the file's own size plus delta; writing the tag changes the size, so it is written
    // until the recorded size and the file agree.
    const auto tagWithDelta = [&](std::int64_t delta) {
        // The first round usually records a size that the write itself then changes. The next
        // round starts from the new size, and once a write leaves the length as it was, the
        // recorded value is exactly the file's size plus delta.
        for (int i = 0; i < 4; ++i) {
            const auto size = static_cast<std::int64_t>(fs::file_size(docx));
            const auto tag = createFileTag(path);
            tag->setVersionInfo(IFileTag::VersionInfo{9, 0, 1, false});
            tag->setLastOptimizedSize(IFileTag::LastOptimizedSize{size + delta});
            tag->write();
            if (static_cast<std::int64_t>(fs::file_size(docx)) == size)
                return;
        }
        FAIL() << "the tagged size does not settle";
    };
    // Both signs are tried because the file may be larger or smaller than recorded: a difference
    // of 512 is still accepted, 513 is not.
    const std::pair<std::int64_t, int> deltas[] = {
        {-513, R::Optimize}, {-512, R::AlreadyOptimized}, {512, R::AlreadyOptimized}, {513, R::Optimize}};
    for (const auto& [delta, expected] : deltas) {
        tagWithDelta(delta);
        // 900000 only gets past the minimum size; the comparison with the tag uses the real length
        // of the file on disk.
        EXPECT_EQ(decide(T::WordOpenXML, docx, 900000), expected) << delta;
    }
    selection_.reoptimize = true;
    EXPECT_EQ(decide(T::WordOpenXML, docx, 900000), R::Optimize);
}

} // namespace
