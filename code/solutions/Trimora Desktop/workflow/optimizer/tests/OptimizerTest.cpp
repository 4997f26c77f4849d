#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstdlib>
#include <random>

#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "HostilePictures.h"
#include "OptimizerFixtures.h"
#include "PdfBuilder.h"
#include "PictureDocuments.h"
#include "PresentationBytes.h"
#include "XlsBytes.h"
#include "SmallFileSystem.h"
#include "StandInSoffice.h"
#include "WorkflowFixture.h"
#include "engine/images/ImageTagData.h"
#include "platform/olestorage/Storage.h"
#include "settings/object/PPSettings.h"
#include "settings/profiles/TRMUserSettingsProfile.h"
#include "utils/TextConversion.h"
#include "workflow/callbacks/SingleFileRun.h"
#include "workflow/optimizer/DesktopOptimizer.h"
#include "workflow/optimizer/LibreOfficeWordResaver.h"
#include "workflow/placement/OutputPathResolver.h"

namespace {

struct CountingProgress : qvng::IProgress {
    void complete() override { ++completed; }
    void addWork(int units, bool) override { work += units; }
    bool advance(int, bool) override {
        if (onAdvance)
            onAdvance();
        return cancel;
    }
    int completed = 0;
    long long work = 0;
    bool cancel = false;
    std::function<void()> onAdvance;
};

class OptimizerTest : public WorkflowFixture {
protected:
    void SetUp() override {
        ASSERT_FALSE(fixtures().empty());
        WorkflowFixture::SetUp();
    }
    static std::filesystem::path fixtures() { return optimizerFixtures(); }
    // A copy of the fixture in the sandbox.
    std::u16string copyOf(const std::string& name, const std::string& as = {}) {
        return put("docs/" + (as.empty() ? name : as), trmtest::readFile(fixtures() / name));
    }
    // Pre-checks, then the work, as the progress controller runs a file.
    int optimize(const std::u16string& input) {
        run = std::make_unique<SingleFileRun>(input);
        run->destinationState = destinationState;
        run->collisionAction = collisionAction;
        run->launchMode = launchMode;
        run->shellAction = shellAction;
        DesktopOptimizer optimizer(*run, settings, *run, progress, *run, *run, *run, run->done, *run, *run, profile);
        if (optimizer.shouldOptimize(run->done))
            optimizer.optimize(run->done, false);
        return run->done.status;
    }
    std::string content(const std::u16string& path) { return trmtest::readFile(os::nativePath(path)); }

    PPSettings settings{SettingsTypeDesktop, nullptr};
    std::shared_ptr<TRMUserSettingsProfile> profile = std::make_shared<TRMUserSettingsProfile>();
    CountingProgress progress;
    std::unique_ptr<SingleFileRun> run;
    int destinationState = 0;
    int collisionAction = 1;
    LaunchMode launchMode = LaunchModeDesktop;
    ShellAction shellAction = ShellActionNone;
};

TEST_F(OptimizerTest, APhotoBecomesATaggedCopyWithTheOriginalsTime) {
    const std::u16string input = copyOf("photo.jpg");
    const std::string original = content(input);
    os::setFileTimes(input, 1'000'000'000'000'000'000, 1'000'000'000'000'000'000);
    EXPECT_EQ(optimize(input), OptimizeStatusOptimized) << std::string(run->statusText.begin(), run->statusText.end());
    EXPECT_EQ(run->outputPath, wide(work.path() / "docs/photo (Trimora Copy).jpg"));
    EXPECT_EQ(content(input), original);
    const std::string copy = content(run->outputPath);
    EXPECT_LT(copy.size() + DesktopOptimizer::kMinimumSaving, original.size() + 1);
    EXPECT_NE(copy.find(std::string("TRMA\0", 5)), std::string::npos); // the picture's tag
    os::FileInfo info;
    ASSERT_EQ(os::fileInfo(run->outputPath, info), os::ERROR_SUCCESS_);
    EXPECT_EQ(info.modifiedNs, 1'000'000'000'000'000'000);
    EXPECT_GT(progress.completed, 0);

    // The copy is recognised: optimising it again is skipped with its reason.
    EXPECT_EQ(optimize(run->outputPath), OptimizeStatusFailed);
    EXPECT_EQ(run->statusText, u"File already optimized by Trimora.");
}

TEST_F(OptimizerTest, SkipReasonsHaveTheirOwnTexts) {
    const std::u16string input = copyOf("photo.jpg");
    settings.setOptimizeJPEG(false);
    EXPECT_EQ(optimize(input), OptimizeStatusFailed);
    EXPECT_EQ(run->statusText, u"File type not selected for optimization.");
    settings.setOptimizeJPEG(true);
    settings.setOptimizeMinimumSize(100000);
    EXPECT_EQ(optimize(input), OptimizeStatusFailed);
    EXPECT_EQ(run->statusText, u"File smaller than the minimum size set for optimization.");
    settings.setOptimizeMinimumSize(0);

    // A saving under 10240 bytes is no result.
    EXPECT_EQ(optimize(copyOf("small.jpg")), OptimizeStatusNotReduced);
    // The user chose to skip files whose copy exists.
    destinationState = DestinationCopyExists;
    collisionAction = 2;
    EXPECT_EQ(optimize(input), OptimizeStatusCancelled);
    EXPECT_FALSE(os::exists(wide(work.path() / "docs/photo (Trimora Copy).jpg")));
}

TEST_F(OptimizerTest, PreChecksNameTheirReason) {
    EXPECT_EQ(optimize(wide(work.path() / "docs/missing.jpg")), OptimizeStatusFailed);
    EXPECT_EQ(run->statusText, u"Cannot read original file (file doesn't exist)");

    EXPECT_EQ(optimize(put("docs/notes.jpg", "not a picture")), OptimizeStatusFailed);
    EXPECT_EQ(run->statusText, u"File type not supported.");

    const std::u16string input = copyOf("photo.jpg");
    os::injectFault(os::FaultPoint::OpenFile, EACCES); // the write probe
    EXPECT_EQ(optimize(input), OptimizeStatusFailed);
    EXPECT_EQ(run->statusText, u"Cannot write optimized file (access denied)");

    settings.setOutputFinalizationMode(OutputBackupAndReplace);
    os::injectFault(os::FaultPoint::OpenFile, EIO);
    EXPECT_EQ(optimize(input), OptimizeStatusError);
    EXPECT_TRUE(run->statusText.starts_with(u"Cannot write backup file. Error code ["))
        << std::string(run->statusText.begin(), run->statusText.end());
    // A full disk is the user's to mend: it says so, not an error code to report.
    os::injectFault(os::FaultPoint::OpenFile, ENOSPC);
    EXPECT_EQ(optimize(input), OptimizeStatusFailed);
    EXPECT_EQ(run->statusText, u"Insufficient disk space to save file.");
}

// A compound file shaped like a Word document: a "WordDocument" stream in the sectors of the file
// and a summary stream in the mini stream; the layer writes one directory sector and one FAT sector.
std::string wordLikeCompoundFile(const std::filesystem::path& folder) {
    using namespace olestorage;
    const auto path = folder / "made.doc";
    {
        StoragePtr root;
        EXPECT_EQ(createStorage(os::fromNativePath(path.string()), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, root),
                  S_OK);
        for (const auto& [name, size] : {std::pair{u"WordDocument", 9000u}, std::pair{u"\u0005SummaryInformation", 300u}}) {
            StreamPtr stream;
            EXPECT_EQ(root->createStream(name, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, stream), S_OK);
            const std::string bytes(size, 'w');
            std::uint32_t written = 0;
            EXPECT_EQ(stream->write(bytes.data(), size, &written), S_OK);
        }
        EXPECT_EQ(root->commit(STGC_DEFAULT), S_OK);
    }
    return trmtest::readFile(path);
}

std::uint32_t le32At(const std::string& b, std::size_t at) {
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
           static_cast<std::uint8_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}

void setLe32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}

TEST_F(OptimizerTest, ADamagedCompoundFileIsCalledDamaged) {
    const std::string whole = wordLikeCompoundFile(work.path());
    const std::size_t directory = (le32At(whole, 0x30) + 1) * 512u;
    const std::size_t dirLink = (le32At(whole, 0x4C) + 1) * 512u + 4 * le32At(whole, 0x30);
    const struct {
        const char* what;
        std::size_t offset;
        std::uint32_t value;
    } cases[] = {
        {"a FAT count far beyond the file", 0x2C, 0x7FFFFFFF},
        {"a directory that starts past the end", 0x30, 5000},
        {"a directory chain that loops", dirLink, le32At(whole, 0x30)},
        {"a root entry whose children start at itself", directory + 0x4C, 0},
        {"a mini stream shorter than its streams", directory + 0x78, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string damaged = whole;
        setLe32(damaged, c.offset, c.value);
        EXPECT_EQ(optimize(put("docs/damaged.doc", damaged)), OptimizeStatusFailed);
        EXPECT_EQ(run->statusText, u"File is damaged and cannot be read.")
            << std::string(run->statusText.begin(), run->statusText.end());
    }
}

// A package refused for passing one of the engine's limits is called too large or too complex, not
// an internal error: elements nested 200,000 deep, one element with 200,000 attributes.
TEST_F(OptimizerTest, APackageBeyondTheEnginesLimitsIsCalledTooComplex) {
    const auto made = trmtest::run({trmtest::python(), (trmtest::sourceDir() / "tests/hostile/make_hostile_files.py").string(),
                                    (work.path() / "docs").string(), "deep-slide.pptx", "attributes-200k.pptx"});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    for (const char* name : {"deep-slide.pptx", "attributes-200k.pptx"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(optimize(wide(work.path() / "docs" / name)), OptimizeStatusFailed);
        EXPECT_EQ(run->statusText, u"File is too large or too complex to be optimized.") << qvutils::toUTF8(run->statusText);
    }
}

// A compound file that reads whole but whose document contradicts its own structure is damaged,
// not an internal error to report (nor a type not supported), and fails before anything is
// written.
TEST_F(OptimizerTest, ADamagedDocumentInASoundCompoundFileIsCalledDamaged) {
    using namespace ppttest;
    const std::string doc = documentContainer();
    const auto presentation = [](const Presentation& p) {
        return std::vector<std::pair<std::string, std::string>>{
            {"Current User", currentUser(p.currentEdit, "Ann", true)}, {"PowerPoint Document", p.stream}};
    };
    // The Document container and each of the thousand empty atoms after its DocumentAtom named as
    // objects of their own.
    Presentation nested;
    nested.stream = documentContainer(std::string(8000, '\0'));
    std::vector<std::uint32_t> objects{0};
    for (auto at = static_cast<std::uint32_t>(documentContainer().size()); at < nested.stream.size(); at += 8)
        objects.push_back(at);
    const auto directoryAt = static_cast<std::uint32_t>(nested.stream.size());
    nested.stream += directory({{1, objects}});
    nested.currentEdit = static_cast<std::uint32_t>(nested.stream.size());
    nested.stream += userEdit(0, directoryAt, static_cast<std::uint32_t>(objects.size()));
    // A sheet drawing whose top group does not begin with its group coordinates.
    using xlstest::odr;
    const std::string badGroup = xlstest::container(
        0xF002, odr(0x0010, 0xF008, xlstest::u32(1) + xlstest::u32(1024)) +
                    xlstest::container(0xF003, xlstest::container(0xF004, odr(0x0000, 0xF0AA, std::string(16, '\0')))));
    const std::string sheet = xlstest::bof() + xlstest::rec(0x00EC, badGroup) + xlstest::eof();
    const std::uint32_t sheetAt =
        static_cast<std::uint32_t>(xlstest::bof().size() + xlstest::boundsheet(0).size() + xlstest::eof().size());
    const struct {
        const char* what;
        std::string name;
        std::vector<std::pair<std::string, std::string>> elements;
    } cases[] = {
        {"a presentation whose document is a storage",
         "storage.ppt",
         {{"Current User", currentUser(0, "Ann", true)}, {"PowerPoint Document/", ""}}},
        {"a record running past its container", "overrun.ppt",
         presentation(save({{{1, header(0xF, 0, 0x03E8, 8) + atom(0x03E9, "abcd")}}}))},
        {"a record running 4 GB past its stream", "past.ppt",
         presentation(save({{{1, doc}, {2, header(0, 0, 0x0FBA, 0xFFFFFFF0)}}}))},
        {"a thousand objects inside another", "nested.ppt", presentation(nested)},
        {"a Current User of no known kind", "user.ppt",
         {{"Current User", currentUser(0, "Ann", true, 0x12345678)}, {"PowerPoint Document", doc}}},
        {"a workbook drawing with a record of an unexpected type", "group.xls",
         {{"Workbook", xlstest::bof() + xlstest::boundsheet(sheetAt) + xlstest::eof() + sheet}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = work.path() / "damaged" / c.name;
        std::filesystem::create_directories(path.parent_path());
        oletest::makeFile(path, c.elements);
        EXPECT_EQ(optimize(os::fromNativePath(path.string())), OptimizeStatusFailed);
        EXPECT_EQ(run->statusText, u"File is damaged and cannot be read.")
            << std::string(run->statusText.begin(), run->statusText.end());
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work.path() / "tmp"), {}), 0);
    }
}

// A photo that would shrink, carrying more metadata pieces than one picture may (comments of a
// JPEG, text chunks of a PNG): it stays as it is and its result says why, instead of a bare "not
// reduced" or the quantiser's exit code.
TEST_F(OptimizerTest, APhotoLeftForItsMetadataSaysSo) {
    std::string jpeg = trmtest::readFile(fixtures() / "photo.jpg"), png = trmtest::readFile(fixtures() / "photo.png");
    std::string comments, texts;
    for (int i = 0; i < 1001; ++i) {
        comments += std::string("\xFF\xFE\x00\x03x", 5);
        texts += hostilepictures::pngChunk("tEXt", std::string("Comment\0", 8) + std::to_string(i));
    }
    jpeg.insert(2, comments);
    png.insert(33, texts); // after the signature and the header chunk
    for (const auto& [name, photo] : {std::pair{"docs/photo.jpg", jpeg}, std::pair{"docs/photo.png", png}}) {
        SCOPED_TRACE(name);
        const std::u16string input = put(name, photo);
        EXPECT_EQ(optimize(input), OptimizeStatusFailed);
        EXPECT_EQ(run->statusText,
                  u"Picture left as it is: it carries more metadata than Trimora reads (over 1000 pieces or 8 MB).");
        EXPECT_EQ(content(input), photo);
    }
}

// Documents in both families of formats, with a picture carrying more metadata pieces than one
// picture may: that picture stays as it is, the others are still reduced, and the result says that
// pictures were left and why. A document left whole says so in place of a bare "not reduced".
TEST_F(OptimizerTest, ADocumentWithPicturesLeftForTheirMetadataSaysSo) {
    const std::string overLimit = pictureOverMetadataLimit();
    const std::string photo = pptxfix::png(800, 600, true);
    const struct {
        const char* extension;
        void (*write)(const std::filesystem::path&, const std::vector<std::string>&);
    } formats[] = {{".pptx", writePresentation}, {".doc", writeWordDocument}};
    const struct {
        const char* name;
        std::vector<std::string> pictures;
        int status;
        bool picturesLeft;
    } cases[] = {
        {"left whole", {overLimit}, OptimizeStatusFailed, false},
        {"others reduced", {overLimit, photo}, OptimizeStatusOptimized, true},
        {"nothing left", {photo}, OptimizeStatusOptimized, false},
    };
    std::filesystem::create_directories(work.path() / "docs");
    for (const auto& format : formats) {
        for (const auto& c : cases) {
            const std::filesystem::path path = work.path() / "docs" / (std::string(c.name) + format.extension);
            SCOPED_TRACE(path.filename().string());
            format.write(path, c.pictures);
            EXPECT_EQ(optimize(wide(path)), c.status) << qvutils::toUTF8(run->statusText);
            EXPECT_EQ(run->done.picturesOverMetadataLimit, c.picturesLeft);
            if (c.status == OptimizeStatusFailed) {
                EXPECT_EQ(run->statusText, u"File not reduced. Some of its pictures carry more metadata than Trimora "
                                           u"reads (over 1000 pieces or 8 MB) and were left as they are.");
            }
        }
    }
}

// A JPEG stored in far more scans than encoders write, each a pass over the whole picture: a JPEG
// file is left as it is and says why; in documents of both families and in a PDF that picture
// stays as it is stored while the others are still reduced.
TEST_F(OptimizerTest, AJpegOfTooManyScansIsLeftAsItIs) {
    const std::string manyScans = hostilepictures::manyScanJpeg(256, 192, 2000);
    EXPECT_EQ(optimize(put("docs/scans.jpg", manyScans)), OptimizeStatusFailed);
    EXPECT_EQ(run->statusText, u"Picture left as it is: it is stored in more than 64 scans, more than Trimora decodes.");

    std::string noise(600 * 600, '\0');
    std::mt19937 random(7);
    for (char& c : noise)
        c = static_cast<char>(random() & 0xFF);
    trmtest::PdfBuilder pdf;
    const std::string grey = "/Type /XObject /Subtype /Image /ColorSpace /DeviceGray /BitsPerComponent 8 ";
    const int scans = pdf.addStream(grey + "/Width 256 /Height 192 /Filter /DCTDecode", manyScans);
    const int photo = pdf.addStream(grey + "/Width 600 /Height 600", noise);
    pdf.addPage("<< /XObject << /A " + trmtest::ref(scans) + " /B " + trmtest::ref(photo) + " >> >>",
                "q 256 0 0 192 0 0 cm /A Do Q q 100 0 0 100 300 0 cm /B Do Q");
    const std::u16string pdfPath = put("docs/scans.pdf", pdf.build());

    std::filesystem::create_directories(work.path() / "docs");
    const std::filesystem::path pptx = work.path() / "docs" / "scans.pptx", doc = work.path() / "docs" / "scans.doc";
    writePresentation(pptx, {manyScans, pptxfix::png(800, 600, true)});
    writeWordDocument(doc, {manyScans, pptxfix::png(800, 600, true)});
    for (const std::u16string& input : {pdfPath, wide(pptx), wide(doc)}) {
        SCOPED_TRACE(qvutils::toUTF8(input));
        EXPECT_EQ(optimize(input), OptimizeStatusOptimized) << qvutils::toUTF8(run->statusText);
    }
    const auto kept = trmtest::run({trmtest::python(), "-c",
                                    "import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                                    "assert z.read('ppt/media/image1.jpeg') == open(sys.argv[2], 'rb').read()",
                                    os::nativePath(wide(work.path() / "docs" / "scans (Trimora Copy).pptx")),
                                    os::nativePath(wide(work.path() / "docs" / "scans.jpg"))});
    EXPECT_EQ(kept.exitCode, 0) << kept.output;
    EXPECT_NE(content(wide(work.path() / "docs" / "scans (Trimora Copy).pdf")).find(manyScans), std::string::npos);
    EXPECT_NE(content(wide(work.path() / "docs" / "scans (Trimora Copy).doc")).find(manyScans), std::string::npos);
}

TEST_F(OptimizerTest, AnOriginalThatChangedMeanwhileIsNotReplaced) {
    const std::u16string input = copyOf("photo.jpg");
    settings.setOutputFinalizationMode(OutputBackupAndReplace);
    const std::string edited = content(input) + "edited by someone else";
    progress.onAdvance = [&] { trmtest::writeFile(os::nativePath(input), edited); };
    EXPECT_EQ(optimize(input), OptimizeStatusFailed);
    EXPECT_EQ(run->statusText, u"The original file changed while it was optimized; it was not replaced.");
    EXPECT_EQ(content(input), edited);
    EXPECT_FALSE(os::exists(wide(work.path() / "docs/photo (Trimora Backup).jpg")));
}

TEST_F(OptimizerTest, ReplacingInAnEmailRunKeepsNoBackup) {
    const std::u16string input = copyOf("photo.jpg");
    const std::string original = content(input);
    settings.setOutputFinalizationMode(OutputBackupAndReplace);
    launchMode = LaunchModeEmailClient;
    EXPECT_EQ(optimize(input), OptimizeStatusOptimized);
    EXPECT_EQ(run->backupPath, u"");
    EXPECT_LT(content(input).size(), original.size());
}

TEST_F(OptimizerTest, ZipEntriesGoThroughTheSameTable) {
    const std::u16string zip = copyOf("photos.zip");
    EXPECT_EQ(optimize(zip), OptimizeStatusOptimized) << std::string(run->statusText.begin(), run->statusText.end());
    const auto check = trmtest::run({trmtest::python(), "-c",
                                     "import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); assert z.testzip() is None; "
                                     "assert z.read('readme.txt') == b'kept as it is\\n'; "
                                     "assert z.read('pictures/photo.jpg').find(b'TRMA\\0') > 0",
                                     os::nativePath(run->outputPath)});
    EXPECT_EQ(check.exitCode, 0) << check.output;

    // Zips inside zips stop at the nesting limit; the run ends with a status, not a crash.
    const int status = optimize(copyOf("nested.zip"));
    EXPECT_TRUE(status == OptimizeStatusOptimized || status == OptimizeStatusNotReduced) << status;
}

TEST_F(OptimizerTest, AnEncryptedPdfKeepsItsEncryption) {
    // A picture of noise shown far smaller than stored: the copy is well over 10 KB smaller.
    std::mt19937 random(5);
    std::string noise(600 * 600, '\0');
    for (char& c : noise)
        c = static_cast<char>(random() & 0xFF);
    trmtest::PdfBuilder b;
    const int image = b.addStream("/Type /XObject /Subtype /Image /Width 600 /Height 600 /ColorSpace /DeviceGray "
                                  "/BitsPerComponent 8",
                                  noise);
    b.addPage("<< /XObject << /Im0 " + trmtest::ref(image) + " >> >>", "q 100 0 0 100 0 0 cm /Im0 Do Q");
    const std::u16string plain = put("docs/plain.pdf", b.build());
    const struct {
        const char* what;
        std::vector<std::string> encryption;
    } cases[] = {
        {"128-bit AES, no printing or assembly", {"128", "--use-aes=y", "--print=none", "--assemble=n"}},
        {"256-bit AES", {"256"}},
        {"128-bit RC4", {"128", "--use-aes=n"}},
    };
    for (const auto& c : cases) {
        const std::u16string input = wide(work.path() / "docs/locked.pdf");
        std::filesystem::remove(work.path() / "docs/locked (Trimora Copy).pdf");
        std::vector<std::string> command{"qpdf", "--allow-weak-crypto", "--encrypt", "", "owner"};
        command.insert(command.end(), c.encryption.begin(), c.encryption.end());
        command.insert(command.end(), {"--", os::nativePath(plain), os::nativePath(input)});
        const auto encrypted = trmtest::run(command);
        ASSERT_EQ(encrypted.exitCode, 0) << c.what << ": " << encrypted.output;

        EXPECT_EQ(optimize(input), OptimizeStatusOptimized) << c.what << ": " << std::string(run->statusText.begin(), run->statusText.end());
        // The user password opens both; the owner password is still the owner's.
        for (const char* password : {"", "owner"}) {
            const auto original = trmtest::run({"qpdf", std::string("--password=") + password, "--show-encryption-key",
                                                "--show-encryption", os::nativePath(input)});
            const auto copy = trmtest::run({"qpdf", std::string("--password=") + password, "--show-encryption-key",
                                            "--show-encryption", os::nativePath(run->outputPath)});
            EXPECT_EQ(copy.output, original.output) << c.what;
        }
    }
}

// PNG files are quantised in the program's own process: no pngquant program is needed, and a
// cancel stops the picture's quantisation with no copy written.
TEST_F(OptimizerTest, APngIsQuantisedInProcessAndStopsWhenCancelled) {
    const std::u16string input = copyOf("photo.png");
    {
        const trmtest::ScopedEnv path("PATH", (work.path() / "no-programs").string());
        EXPECT_EQ(optimize(input), OptimizeStatusOptimized) << std::string(run->statusText.begin(), run->statusText.end());
        EXPECT_TRUE(os::exists(wide(work.path() / "docs/photo (Trimora Copy).png")));
    }
    os::deleteFile(wide(work.path() / "docs/photo (Trimora Copy).png"));
    progress.cancel = true;
    EXPECT_EQ(optimize(input), OptimizeStatusCancelled);
    EXPECT_FALSE(os::exists(wide(work.path() / "docs/photo (Trimora Copy).png")));
}

TEST_F(OptimizerTest, CancellingAZipWritesNoArchive) {
    progress.cancel = true;
    EXPECT_EQ(optimize(copyOf("photos.zip")), OptimizeStatusCancelled);
    EXPECT_FALSE(os::exists(wide(work.path() / "docs/photos (Trimora Copy).zip")));
}

// A second drive (a USB stick): its originals go to its own trash, never beside the result; where
// no trash of the drive can take one, it is not replaced.
TEST_F(OptimizerTest, ReplacingOnAnotherDriveUsesThatDrivesTrash) {
    trmtest::SmallFileSystem usb(work.path() / "usb", 8 << 20);
    TRM_REQUIRE_MOUNT(usb);
    settings.setOutputFinalizationMode(OutputReplaceOriginal);
    const std::string original = trmtest::readFile(fixtures() / "photo.jpg");
    const std::u16string input = put("usb/docs/photo.jpg", original);
    EXPECT_EQ(optimize(input), OptimizeStatusOptimized) << os::nativePath(run->statusText);
    EXPECT_LT(content(input).size(), original.size());
    const auto trash = usb.path() / (".Trash-" + std::to_string(::geteuid()));
    EXPECT_TRUE(trmtest::readFile(trash / "files/photo.jpg") == original);
    EXPECT_NE(trmtest::readFile(trash / "info/photo.jpg.trashinfo").find("\nPath=docs/photo.jpg\n"), std::string::npos);

    std::filesystem::remove_all(trash);
    trmtest::writeFile(trash, "not a folder");
    const std::u16string second = put("usb/docs/second.jpg", original);
    EXPECT_EQ(optimize(second), OptimizeStatusFailed);
    EXPECT_EQ(run->statusText, u"The original file was not replaced: the trash of its drive cannot take it (access denied).");
    EXPECT_TRUE(content(second) == original) << "the original, byte for byte";
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(usb.path() / "docs"))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"photo.jpg", "second.jpg"}));
}

// Private documents stay private: copies and backups take the original's bits and group, and a
// replaced original keeps its own.
TEST_F(OptimizerTest, CopiesBackupsAndReplacementsKeepTheOriginalsPermissions) {
    const gid_t team = ::geteuid() == 0 ? 4242 : ::getegid(); // a group the user may give
    auto permissionsOf = [](const std::u16string& path) {
        struct stat st {};
        EXPECT_EQ(::stat(os::nativePath(path).c_str(), &st), 0) << os::nativePath(path);
        return std::pair<unsigned, gid_t>(st.st_mode & 07777, st.st_gid);
    };
    const struct {
        OutputFinalizationMode mode;
        unsigned perms;
    } cases[] = {
        {OutputOptimizedCopy, 0600}, {OutputOptimizedCopy, 0640}, {OutputBackupAndReplace, 0600},
        {OutputReplaceOriginal, 0600}, {OutputReplaceOriginal, 0660},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::u16string input = copyOf("photo.jpg", "case" + std::to_string(++n) + ".jpg");
        SCOPED_TRACE(os::nativePath(input));
        ASSERT_EQ(::chmod(os::nativePath(input).c_str(), c.perms), 0);
        ASSERT_EQ(::chown(os::nativePath(input).c_str(), static_cast<uid_t>(-1), team), 0);
        settings.setOutputFinalizationMode(c.mode);
        ASSERT_EQ(optimize(input), OptimizeStatusOptimized) << os::nativePath(run->statusText);
        EXPECT_EQ(permissionsOf(run->outputPath), std::pair(c.perms, team));
        if (c.mode == OutputBackupAndReplace) {
            EXPECT_EQ(permissionsOf(run->backupPath), std::pair(c.perms, team));
        }
    }
}

// Where a backup or a result cannot take the original's ACL, its named users lose their access
// and the file's outcome says so; where every file took it, nothing is said.
TEST_F(OptimizerTest, AFileThatCouldNotTakeTheOriginalsAclSaysSo) {
    const struct {
        OutputFinalizationMode mode;
        int failingCopy;      // the copy (0: the first written) whose ACL cannot be set; -1: none
        const char* narrowed; // the file that lost the named entries
    } cases[] = {
        {OutputOptimizedCopy, 0, "output"},    {OutputBackupAndReplace, 0, "backup"},
        {OutputBackupAndReplace, 1, "output"}, {OutputReplaceOriginal, 0, "output"},
        {OutputBackupAndReplace, -1, nullptr},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::u16string input = copyOf("photo.jpg", "acl" + std::to_string(++n) + ".jpg");
        SCOPED_TRACE(os::nativePath(input));
        acl_t acl = acl_from_text("u::rw-,u:1000:rw-,g::r--,m::rw-,o::---");
        const bool set = acl && acl_set_file(os::nativePath(input).c_str(), ACL_TYPE_ACCESS, acl) == 0;
        acl_free(acl);
        if (!set)
            GTEST_SKIP() << "the file system takes no ACLs";
        settings.setOutputFinalizationMode(c.mode);
        if (c.failingCopy >= 0)
            os::injectFault(os::FaultPoint::SetAcl, EOPNOTSUPP, 1, c.failingCopy);
        ASSERT_EQ(optimize(input), OptimizeStatusOptimized) << os::nativePath(run->statusText);
        os::clearFaults();
        EXPECT_EQ(run->done.accessNarrowed, (os::AccessNarrowing{.namedEntries = c.narrowed != nullptr}));
        if (!c.narrowed)
            continue;
        const std::u16string& narrowed = std::string_view(c.narrowed) == "backup" ? run->backupPath : run->outputPath;
        struct stat st {};
        ASSERT_EQ(::stat(os::nativePath(narrowed).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u) << "the owning group keeps its own entry's rights only";
    }
}

// A read-only original is the user's "do not change": neither replace mode writes it, even for a
// user (root) whom its mode would not stop. Copies of it are made, and copies a run made of its own
// are optimised whatever they inherited.
TEST_F(OptimizerTest, AReadOnlyOriginalIsNeverReplaced) {
    const std::string original = trmtest::readFile(fixtures() / "photo.jpg");
    for (const auto mode : {OutputBackupAndReplace, OutputReplaceOriginal}) {
        const std::u16string input = copyOf("photo.jpg", "readonly" + std::to_string(mode) + "/photo.jpg");
        ASSERT_EQ(::chmod(os::nativePath(input).c_str(), 0444), 0);
        settings.setOutputFinalizationMode(mode);
        EXPECT_EQ(optimize(input), OptimizeStatusFailed) << mode;
        EXPECT_EQ(run->statusText, u"Cannot replace original file (access denied)") << mode;
        EXPECT_TRUE(content(input) == original) << "byte for byte, mode " << mode;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(os::nativePath(input)).parent_path()), {}), 1)
            << "no backup or work name left, mode " << mode;
        struct stat st {};
        ::stat(os::nativePath(input).c_str(), &st);
        EXPECT_EQ(st.st_mode & 07777, 0444u);
    }

    settings.setOutputFinalizationMode(OutputOptimizedCopy);
    const std::u16string input = copyOf("photo.jpg", "readonly/photo.jpg");
    ASSERT_EQ(::chmod(os::nativePath(input).c_str(), 0444), 0);
    EXPECT_EQ(optimize(input), OptimizeStatusOptimized);

    // An Explorer e-mail action replaces the work copy it made, read-only like its original.
    settings.setOutputFinalizationMode(OutputBackupAndReplace);
    launchMode = LaunchModeShell;
    shellAction = ShellActionOptimizeEmail;
    const std::u16string copy = put("tmp/TRMwork/photo.jpg", original);
    ASSERT_EQ(::chmod(os::nativePath(copy).c_str(), 0444), 0);
    EXPECT_EQ(optimize(copy), OptimizeStatusOptimized) << os::nativePath(run->statusText);
}

// A link given as the file stays a link: the file it points to is optimised and replaced, its own
// folder holds the backup and the trash takes its old version.
TEST_F(OptimizerTest, ALinkStaysALinkAndItsFileIsReplaced) {
    namespace fs = std::filesystem;
    const std::string original = trmtest::readFile(fixtures() / "photo.jpg");
    const struct {
        OutputFinalizationMode mode;
        const char* name;
    } cases[] = {{OutputBackupAndReplace, "backup"}, {OutputReplaceOriginal, "replace"}, {OutputOptimizedCopy, "copy"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path real = os::nativePath(put(std::string("real/") + c.name + "/photo.jpg", original));
        const fs::path link = work.path() / "links" / c.name / "photo.jpg";
        fs::create_directories(link.parent_path());
        fs::create_symlink(fs::path("../../real") / c.name / "photo.jpg", link);
        settings.setOutputFinalizationMode(c.mode);
        ASSERT_EQ(optimize(wide(link)), OptimizeStatusOptimized) << os::nativePath(run->statusText);
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link), fs::path("../../real") / c.name / "photo.jpg");
        if (c.mode == OutputOptimizedCopy) {
            EXPECT_TRUE(trmtest::readFile(real) == original);
            EXPECT_FALSE(fs::is_symlink(os::nativePath(run->outputPath)));
            continue;
        }
        EXPECT_LT(trmtest::readFile(real).size(), original.size());
        EXPECT_EQ(std::distance(fs::directory_iterator(link.parent_path()), {}), 1) << "nothing beside the link";
        if (c.mode == OutputBackupAndReplace) {
            EXPECT_TRUE(trmtest::readFile(real.parent_path() / "photo (Trimora Backup).jpg") == original);
        } else {
            EXPECT_TRUE(trmtest::readFile(dataHome() / "Trash/files/photo.jpg") == original);
            EXPECT_NE(trmtest::readFile(dataHome() / "Trash/info/photo.jpg.trashinfo").find("Path=" + real.string() + "\n"),
                      std::string::npos);
        }
    }
}

// A disk that fills up at any write of a run, whatever the format: the temporary copies, the
// format's own output, the tag, the placed copy. Every failure says the disk is full (not an
// internal error), and the original is left as it was with nothing beside it.
TEST_F(OptimizerTest, AFullDiskAtAnyWriteSaysSo) {
    for (const char* name : {"photo.jpg", "photo.png", "photo.tif", "photo.docx", "photo.pdf", "photos.zip"}) {
        const std::string original = trmtest::readFile(fixtures() / name);
        bool optimised = false;
        // The disk fills after `after` writes and stays full; later and later, until none is hit.
        for (int after = 0; !optimised && after < 5000; after = after < 3 ? after + 1 : after * 3 / 2) {
            const std::string folder = "full/" + std::string(name) + "-" + std::to_string(after);
            const std::u16string input = copyOf(name, folder + "/" + name);
            os::injectFault(os::FaultPoint::Write, ENOSPC, 1 << 30, after);
            const int status = optimize(input);
            os::clearFaults();
            optimised = status == OptimizeStatusOptimized;
            if (optimised)
                break;
            SCOPED_TRACE(std::string(name) + " full after " + std::to_string(after) + " writes");
            EXPECT_EQ(status, OptimizeStatusFailed);
            EXPECT_EQ(run->statusText, u"Insufficient disk space to save file.");
            EXPECT_TRUE(content(input) == original);
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work.path() / "docs" / folder), {}), 1);
        }
        EXPECT_TRUE(optimised) << name << " is optimised once the disk has room";
    }
}

// Real full file systems: the drive the result goes to, and the temporary folder every format
// writes its work into (a PDF's working copy among them).
TEST_F(OptimizerTest, AFullDriveOrTemporaryFolderSaysSo) {
    const std::string photo = trmtest::readFile(fixtures() / "photo.jpg");
    // The drive holds the photo and two pages more: neither its optimised copy nor a backup fits.
    trmtest::SmallFileSystem usb(work.path() / "usb", photo.size() + 8192);
    TRM_REQUIRE_MOUNT(usb);
    const std::u16string input = put("usb/photo.jpg", photo);
    for (const auto mode : {OutputOptimizedCopy, OutputBackupAndReplace}) {
        settings.setOutputFinalizationMode(mode);
        EXPECT_EQ(optimize(input), OptimizeStatusFailed) << mode;
        EXPECT_EQ(run->statusText, u"Insufficient disk space to save file.") << mode;
        EXPECT_TRUE(content(input) == photo);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(usb.path()), {}), 1) << "nothing half written";
    }

    trmtest::SmallFileSystem temp(work.path() / "tmp", 4096);
    TRM_REQUIRE_MOUNT(temp);
    settings.setOutputFinalizationMode(OutputOptimizedCopy);
    for (const char* name : {"photo.jpg", "photo.png", "photo.pdf", "photo.tif", "photo.docx", "photos.zip"}) {
        const std::u16string file = copyOf(name);
        EXPECT_EQ(optimize(file), OptimizeStatusFailed) << name;
        EXPECT_EQ(run->statusText, u"Insufficient disk space to save file.") << name;
    }
}

// The re-saves of one re-saver share one LibreOffice profile in a work folder of the user's alone;
// a conversion that fails takes the profile with it, so the next one starts afresh; nothing stays
// once the re-saver goes.
TEST_F(OptimizerTest, AFailedResaveTakesTheSharedProfileWithIt) {
    const auto log = work.path() / "profiles.log";
    trmtest::writeStandInSoffice(work.path() / "bin", log);
    const trmtest::ScopedEnv path("PATH", (work.path() / "bin").string() + ":" + std::getenv("PATH"));
    const std::u16string output = put("out/resaved.doc", "");
    {
        LibreOfficeWordResaver resaver;
        const std::pair<const char*, IWordResaver::Result> documents[] = {
            {"a.doc", IWordResaver::Result::Done}, {"b.doc", IWordResaver::Result::Done},
            {"crash.doc", IWordResaver::Result::Failed}, {"c.doc", IWordResaver::Result::Done}};
        for (const auto& [name, answer] : documents) {
            EXPECT_EQ(resaver.resaveWithWord(put(std::string("docs/") + name, name), output, progress), answer) << name;
        }
        EXPECT_EQ(content(output), "c.doc");
        const auto uses = trmtest::profileUses(log);
        ASSERT_EQ(uses.size(), 4u);
        const bool existed[] = {false, true, true, false};
        for (std::size_t i = 0; i < uses.size(); ++i) {
            EXPECT_EQ(uses[i].existed, existed[i]) << i;
            EXPECT_EQ(uses[i].parentMode, "700") << i;
            EXPECT_EQ(uses[i].profile.parent_path().parent_path(), work.path() / "tmp") << i;
        }
        EXPECT_EQ(uses[1].profile, uses[0].profile);
        EXPECT_NE(uses[3].profile.parent_path(), uses[0].profile.parent_path());
        EXPECT_FALSE(std::filesystem::exists(uses[0].profile.parent_path()));
        EXPECT_EQ(workFolders(), 1);
    }
    EXPECT_EQ(workFolders(), 0);
}

} // namespace
