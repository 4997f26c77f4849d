#include "engine/ziparchive/ZipArchiveOptimizer.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/detect/DetectFileType.h"
#include "engine/skip/ShouldOptimizeFileExImpl.h"
#include "platform/os/Files.h"
#include "settings/object/IOptimizeSubSettings.h"

namespace fs = std::filesystem;

namespace {

class Selection : public IOptimizeSubSettings {
public:
    bool getOptimizePowerPoint() const override { return true; }
    bool getOptimizeWord() const override { return true; }
    bool getOptimizeExcel() const override { return true; }
    bool getOptimizeJPEG() const override { return true; }
    bool getOptimizePDF() const override { return pdf; }
    bool getOptimizePNG() const override { return true; }
    bool getOptimizeTIFF() const override { return true; }
    bool getOptimizeZip() const override { return true; }
    bool getReoptimizeOptimizedFiles() const override { return true; }
    unsigned int getOptimizeMinimumSize() const override { return 0; }
    bool getOriginalDatetime() const override { return keepTimes; }
    bool pdf = false;
    bool keepTimes = false;
};

// Answers "cancelled" from the given call of advance on.
class Progress : public qvng::IProgress {
public:
    void complete() override {}
    void addWork(int, bool) override {}
    bool advance(int, bool) override { return ++advances >= cancelAt && cancelAt > 0; }
    int advances = 0;
    int cancelAt = 0;
};

std::u16string wide(const fs::path& p) { return os::fromNativePath(p.string()); }

std::string python(const std::string& code) {
    const auto r = trmtest::run({"/usr/bin/python3", "-c", code});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output;
}

class ZipArchiveOptimizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("TMPDIR"))
            oldTmp_ = old;
        fs::create_directory(dir / "tmp");
        ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
        // Entries in archive order: a text file, a PNG, a zip named in upper case holding a PNG,
        // a PDF, a PNG stored with bzip2, and a folder. All dated 2001-02-03 04:05:06, as an
        // archiver on a DOS host writes them: archive attribute and an extended timestamp ("UT").
        python("import zipfile, io, struct, calendar\n"
               "from PIL import Image\n"
               "png = io.BytesIO(); Image.new('RGB', (40, 30), (200, 10, 10)).save(png, 'PNG'); png = png.getvalue()\n"
               "inner = io.BytesIO()\n"
               "with zipfile.ZipFile(inner, 'w') as z: z.writestr('deep.png', png)\n"
               "pdf = b'%PDF-1.4\\n1 0 obj<<>>endobj\\ntrailer<<>>\\n%%EOF\\n'\n"
               "def info(name, method=zipfile.ZIP_DEFLATED):\n"
               "    i = zipfile.ZipInfo(name, (2001, 2, 3, 4, 5, 6)); i.compress_type = method\n"
               "    i.create_system = 0; i.external_attr = 0x10 if name.endswith('/') else 0x20\n"
               "    i.extra = struct.pack('<HHBI', 0x5455, 5, 1, calendar.timegm((2001, 2, 3, 4, 5, 6))); return i\n"
               "with zipfile.ZipFile('" + (dir / "src.zip").string() + "', 'w') as z:\n"
               "    z.writestr(info('readme.txt'), 'plain text ' * 50)\n"
               "    z.writestr(info('pics/red.png'), png)\n"
               "    z.writestr(info('inner.ZIP', zipfile.ZIP_STORED), inner.getvalue())\n"
               "    z.writestr(info('doc.pdf'), pdf)\n"
               "    z.writestr(info('bz.png', zipfile.ZIP_BZIP2), png)\n"
               "    z.writestr(info('folder/'), '')\n");
    }
    void TearDown() override {
        if (oldTmp_)
            ::setenv("TMPDIR", oldTmp_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

    std::unique_ptr<ZipArchiveOptimizer> make(const fs::path& source, std::optional<ExpansionBudget> budget = {}) {
        return std::make_unique<ZipArchiveOptimizer>(wide(source), wide(dir / "out.zip"), selection, progress, skip,
                                                     nullptr, nullptr, budget);
    }

    // The refusal's class and its detail, which names the reason and the archive.
    template <class E> std::u16string refusal(const fs::path& source, std::optional<ExpansionBudget> budget = {}) {
        try {
            make(source, budget);
        } catch (const E& e) {
            return e.getDetail() ? e.getDetail()->getDescription() : u"";
        }
        ADD_FAILURE() << "no refusal of " << source;
        return {};
    }

    std::size_t tempFileCount() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir / "tmp"), fs::directory_iterator()));
    }

    trmtest::TempDir dir;
    Selection selection;
    Progress progress;
    ShouldOptimizeFileExImpl skip;
    std::optional<std::string> oldTmp_;
};

} // namespace

TEST(EntryNameMarksZip, LooksForZipInTheLastExtension) {
    const std::pair<const char16_t*, bool> cases[] = {
        {u"backup.zip", true}, {u"A.ZIP", true},  {u"data.zipx", true}, {u"dir.zip/file.txt", false},
        {u"zip", false},       {u"x.gz", false},  {u"a.tar.Zip", true}, {u"zip.txt", false},
    };
    for (const auto& [name, marks] : cases)
        EXPECT_EQ(entryNameMarksZip(name), marks) << std::string(name, name + std::char_traits<char16_t>::length(name));
}

TEST_F(ZipArchiveOptimizerTest, KeepsOptimisableEntriesTheSettingsLetThrough) {
    auto optimizer = make(dir / "src.zip");
    EXPECT_FALSE(optimizer->wasCancelled());
    // Text, the PDF (PDF optimisation off), the bzip2 entry and the folder are not candidates.
    ASSERT_EQ(optimizer->getCandidateCount(), 2);
    const auto png = optimizer->getCandidateFile(0);
    const auto inner = optimizer->getCandidateFile(1);
    EXPECT_EQ(DetectFileType(png->getPath()).getFileType(), DetectFileType::PNG);
    EXPECT_EQ(inner->getPath().substr(inner->getPath().size() - 4), u".zip");
    EXPECT_EQ(DetectFileType(inner->getPath()).getFileType(), DetectFileType::Zip);
    // The archive copy and the two candidates' files; the others were released.
    EXPECT_EQ(tempFileCount(), 3u);

    selection.pdf = true;
    EXPECT_EQ(make(dir / "src.zip")->getCandidateCount(), 3);
}

TEST_F(ZipArchiveOptimizerTest, WritesImprovedEntriesAndLeavesTheOthersAsStored) {
    const std::string before = trmtest::readFile(dir / "src.zip");
    {
        auto optimizer = make(dir / "src.zip");
        ASSERT_EQ(optimizer->getCandidateCount(), 2);
        auto improved = std::make_shared<TempFile>();
        trmtest::writeFile(os::nativePath(improved->getPath()), "smaller picture");
        optimizer->setOptimizedFile(0, std::make_shared<TempFile>());
        optimizer->setOptimizedFile(0, improved); // the later file counts
        optimizer->writeArchive();
    }
    EXPECT_EQ(trmtest::readFile(dir / "src.zip"), before);
    EXPECT_EQ(tempFileCount(), 0u);

    // Python's zipfile reads the result; every entry but the replaced one has the same stored
    // bytes, method and CRC as before.
    const std::string report = python(
        "import zipfile\n"
        "a = zipfile.ZipFile('" + (dir / "src.zip").string() + "'); b = zipfile.ZipFile('" + (dir / "out.zip").string() + "')\n"
        "assert b.testzip() is None\n"
        "assert a.namelist() == b.namelist(), (a.namelist(), b.namelist())\n"
        "def raw(z, i):\n"
        "    f = z.fp; f.seek(i.header_offset + 26); n, e = int.from_bytes(f.read(2), 'little'), int.from_bytes(f.read(2), 'little')\n"
        "    f.seek(i.header_offset + 30 + n + e); return f.read(i.compress_size)\n"
        "for x, y in zip(a.infolist(), b.infolist()):\n"
        "    same = (x.compress_type, x.CRC, raw(a, x)) == (y.compress_type, y.CRC, raw(b, y))\n"
        "    print(x.filename, 'same' if same else 'changed')\n"
        "print(b.read('pics/red.png'))\n"
        "i = b.getinfo('pics/red.png'); print(i.create_system, hex(i.external_attr))\n");
    // The replaced entry keeps the attributes of the entry it replaces, not those of the private
    // temporary file it came from.
    EXPECT_EQ(report, "readme.txt same\npics/red.png changed\ninner.ZIP same\ndoc.pdf same\nbz.png same\nfolder/ same\n"
                      "b'smaller picture'\n0 0x20\n");
    // The archive is the user's: it takes the usual mode of a new file, not the temporary's 0600.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(static_cast<mode_t>(fs::status(dir / "out.zip").permissions()), 0666 & ~mask);
}

TEST_F(ZipArchiveOptimizerTest, OriginalDatetimeDecidesTheTimeOfReplacedEntries) {
    for (const bool keep : {true, false}) {
        selection.keepTimes = keep;
        auto optimizer = make(dir / "src.zip");
        auto improved = std::make_shared<TempFile>();
        trmtest::writeFile(os::nativePath(improved->getPath()), "smaller picture");
        optimizer->setOptimizedFile(0, improved);
        optimizer->writeArchive();
        // Readers such as unzip take the time from the "UT" field where there is one: a new time
        // leaves no stale field behind.
        const std::string seen = python("import zipfile\n"
                                        "i = zipfile.ZipFile('" + (dir / "out.zip").string() + "').getinfo('pics/red.png')\n"
                                        "print(i.date_time[0], b'UT' in i.extra)\n");
        if (keep)
            EXPECT_EQ(seen, "2001 True\n");
        else
            EXPECT_EQ(seen.substr(4), " False\n") << seen;
        EXPECT_NE(seen.substr(0, 4) == "2001", !keep) << seen;
    }
}

TEST_F(ZipArchiveOptimizerTest, ACancelEndsTheScanAtOnce) {
    progress.cancelAt = 3; // after the third extracted entry (inner.ZIP)
    auto optimizer = make(dir / "src.zip");
    EXPECT_TRUE(optimizer->wasCancelled());
    EXPECT_EQ(progress.advances, 3);
    EXPECT_EQ(optimizer->getCandidateCount(), 1);
}

TEST_F(ZipArchiveOptimizerTest, ArchivesThatCannotBeReadFail) {
    trmtest::writeFile(dir / "text.zip", "no archive here");
    const std::u16string detail = refusal<ZipFileNotFoundException>(dir / "text.zip");
    EXPECT_EQ(detail.find(u"[Not a zip archive,"), 0u) << std::string(detail.begin(), detail.end());
    EXPECT_NE(detail.find(wide(dir / "text.zip")), std::u16string::npos);
    EXPECT_THROW(make(dir / "missing.zip"), FileNotFoundException);
    EXPECT_FALSE(fs::exists(dir / "out.zip"));
    EXPECT_EQ(tempFileCount(), 0u);
}

TEST_F(ZipArchiveOptimizerTest, StopsNestingBeyondTheLimit) {
    ExpansionBudget budget(0);
    for (int depth = 1; depth <= ExpansionBudget::kMaxDepth; ++depth)
        budget = budget.nested(u"inner.ZIP");
    EXPECT_EQ(make(dir / "src.zip", budget)->getCandidateCount(), 2);
    EXPECT_THROW(budget.nested(u"inner.ZIP"), ZipNestingTooDeepException);
}

TEST_F(ZipArchiveOptimizerTest, RefusesADecompressionBombBeforeExtractingIt) {
    python("import zipfile\nwith zipfile.ZipFile('" + (dir / "bomb.zip").string() + "', 'w') as z: z.writestr('a.png', b'x' * 100)\n");
    // Its headers claim 3 GB: the directory's word is what is judged.
    ASSERT_TRUE(trmtest::claimUncompressedSize(dir / "bomb.zip", "a.png", 3000000000u));
    const std::u16string detail = refusal<ZipExpansionTooLargeException>(dir / "bomb.zip");
    EXPECT_EQ(detail, u"[its entries expand to 2862 MB, more than the 1024 MB left for the file," + wide(dir / "bomb.zip") + u"]");
    EXPECT_EQ(tempFileCount(), 0u);
}

// Nested archives draw on the allowance of the zip the user gave: two levels that would each pass
// alone (600 MB apiece) are refused together, and the refusal names the inner archive's place.
TEST_F(ZipArchiveOptimizerTest, NestedArchivesShareOneAllowance) {
    python("import zipfile, io\n"
           "inner = io.BytesIO()\n"
           "with zipfile.ZipFile(inner, 'w') as z: z.writestr('claims.bin', b'y' * 100)\n"
           "open('" + (dir / "inner.zip").string() + "', 'wb').write(inner.getvalue())\n");
    ASSERT_TRUE(trmtest::claimUncompressedSize(dir / "inner.zip", "claims.bin", 600u << 20));
    python("import zipfile\n"
           "with zipfile.ZipFile('" + (dir / "outer.zip").string() + "', 'w') as z:\n"
           "    z.writestr('claims.bin', b'x' * 100)\n"
           "    z.write('" + (dir / "inner.zip").string() + "', 'inner.zip')\n");
    ASSERT_TRUE(trmtest::claimUncompressedSize(dir / "outer.zip", "claims.bin", 600u << 20));
    EXPECT_NO_THROW(make(dir / "inner.zip"));

    auto outer = make(dir / "outer.zip");
    ASSERT_EQ(outer->getCandidateCount(), 1);
    EXPECT_EQ(outer->getCandidateName(0), u"inner.zip");
    const ExpansionBudget inner = outer->expansionBudget().nested(outer->getCandidateName(0));
    const std::u16string detail = refusal<ZipExpansionTooLargeException>(
        fs::path(os::nativePath(outer->getCandidateFile(0)->getPath())), inner);
    EXPECT_EQ(detail, u"[its entries expand to 600 MB, more than the 424 MB left for the file,inner.zip]");
}

// Archives whose directory cannot be trusted are refused before anything is written: a second
// entry of one name would be left behind, and an entry whose headers name different compression
// methods would be copied as data no reader can decompress.
TEST_F(ZipArchiveOptimizerTest, RefusesDuplicateNamesAndDisagreeingHeaders) {
    python("import zipfile, warnings\nwarnings.simplefilter('ignore')\n"
           "with zipfile.ZipFile('" + (dir / "twice.zip").string() + "', 'w') as z:\n"
           "    z.writestr('a.png', b'one'); z.writestr('A.png', b'other case'); z.writestr('a.png', b'two')\n");
    EXPECT_EQ(refusal<ZipException>(dir / "twice.zip"), u"[Two entries have the name a.png," + wide(dir / "twice.zip") + u"]");

    const auto made = trmtest::run({"/usr/bin/python3", (trmtest::sourceDir() / "tests/hostile/make_hostile_files.py").string(),
                                    dir.path().string(), "method-mismatch.zip"});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const std::u16string detail = refusal<ZipException>(dir / "method-mismatch.zip");
    EXPECT_EQ(detail, u"[The entry's local header and its central directory record name different compression "
                      u"methods: notes.txt," + wide(dir / "method-mismatch.zip") + u"]");
    EXPECT_FALSE(fs::exists(dir / "out.zip"));
    EXPECT_EQ(tempFileCount(), 0u);
}
