#include "engine/ziparchive/ZipArchiveOptimizer.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/detect/DetectFileType.h"
#include "engine/skip/ShouldOptimizeFileExImpl.h"
#include "platform/os/FaultInjection.h"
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
    const auto r = trmtest::run({trmtest::python(), "-c", code});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output;
}

// A zip of stored entries written byte by byte: Python's zipfile takes many seconds for tens of
// thousands. Past 65535 entries the counts go into ZIP64 end records.
void writeStoredZip(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    // Little-endian fields of {value, bytes}.
    auto put = [](std::string& to, std::initializer_list<std::pair<std::uint64_t, int>> fields) {
        for (const auto& [value, bytes] : fields)
            for (int i = 0; i < bytes; ++i)
                to.push_back(static_cast<char>(value >> (8 * i)));
    };
    std::string body, directory;
    for (const auto& [name, data] : entries) {
        const std::uint64_t offset = body.size();
        const auto crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
        // From the version needed to the name's length: the same in both headers. Dated 1980-01-01.
        std::string common;
        put(common, {{20, 2}, {0, 2}, {0, 2}, {0, 2}, {0x21, 2}, {crc, 4}, {data.size(), 4}, {data.size(), 4},
                     {name.size(), 2}});
        put(body, {{0x04034b50, 4}});
        body += common;
        put(body, {{0, 2}});
        body += name + data;
        put(directory, {{0x02014b50, 4}, {20, 2}});
        directory += common;
        put(directory, {{0, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 4}, {offset, 4}});
        directory += name;
    }
    const std::uint64_t directoryOffset = body.size(), zip64End = body.size() + directory.size();
    body += directory;
    put(body, {{0x06064b50, 4}, {44, 8}, {45, 2}, {45, 2}, {0, 4}, {0, 4}, {entries.size(), 8}, {entries.size(), 8},
               {directory.size(), 8}, {directoryOffset, 8}});
    put(body, {{0x07064b50, 4}, {0, 4}, {zip64End, 8}, {1, 4}});
    put(body, {{0x06054b50, 4}, {0, 4}, {0xFFFF, 2}, {0xFFFF, 2}, {directory.size(), 4}, {directoryOffset, 4}, {0, 2}});
    trmtest::writeFile(path, body);
}

class ZipArchiveOptimizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("TMPDIR"))
            oldTmp_ = old;
        fs::create_directory(dir / "tmp");
        ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
        // Entries in archive order: a text file, a PNG, a zip named in upper case holding a PNG,
        // a PDF, a PNG stored with bzip2, a folder, and a PNG too small to save 10240 bytes.
        // Each but the last is larger than that. All dated 2001-02-03 04:05:06, as an archiver on
        // a DOS host writes them: archive attribute and an extended timestamp ("UT").
        python("import zipfile, io, struct, calendar, random\n"
               "from PIL import Image\n"
               "random.seed(7)\n"
               "noise = bytes(random.getrandbits(8) for _ in range(80 * 60 * 3))\n"
               "png = io.BytesIO(); Image.frombytes('RGB', (80, 60), noise).save(png, 'PNG'); png = png.getvalue()\n"
               "small = io.BytesIO(); Image.new('RGB', (40, 30), (200, 10, 10)).save(small, 'PNG'); small = small.getvalue()\n"
               "inner = io.BytesIO()\n"
               "with zipfile.ZipFile(inner, 'w') as z: z.writestr('deep.png', png)\n"
               "pdf = b'%PDF-1.4\\n%' + b'x' * 12000 + b'\\n1 0 obj<<>>endobj\\ntrailer<<>>\\n%%EOF\\n'\n"
               "def info(name, method=zipfile.ZIP_DEFLATED):\n"
               "    i = zipfile.ZipInfo(name, (2001, 2, 3, 4, 5, 6)); i.compress_type = method\n"
               "    i.create_system = 0; i.external_attr = 0x10 if name.endswith('/') else 0x20\n"
               "    i.extra = struct.pack('<HHBI', 0x5455, 5, 1, calendar.timegm((2001, 2, 3, 4, 5, 6))); return i\n"
               "with zipfile.ZipFile('" + (dir / "src.zip").string() + "', 'w') as z:\n"
               "    z.writestr(info('readme.txt'), 'plain text ' * 1200)\n"
               "    z.writestr(info('pics/red.png'), png)\n"
               "    z.writestr(info('inner.ZIP', zipfile.ZIP_STORED), inner.getvalue())\n"
               "    z.writestr(info('doc.pdf'), pdf)\n"
               "    z.writestr(info('bz.png', zipfile.ZIP_BZIP2), png)\n"
               "    z.writestr(info('folder/'), '')\n"
               "    z.writestr(info('small.png'), small)\n");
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
    // Text, the PDF (PDF optimisation off), the bzip2 entry, the folder and the small PNG are not
    // candidates.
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
                      "small.png same\n"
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

// An entry's result must save 10240 bytes, so one of at most that size is passed over; so is one
// whose first bytes are of no recognised type (detection reads the first 1024).
TEST_F(ZipArchiveOptimizerTest, PassesOverEntriesThatCannotBeWorthIt) {
    const std::string png("\x89PNG\r\n\x1a\n", 8);
    auto padded = [](std::string head, std::size_t size) { return head + std::string(size - head.size(), ' '); };
    writeStoredZip(dir / "sizes.zip", {{"exact.png", padded(png, 10240)},
                                       {"over.png", padded(png, 10241)},
                                       {"text.txt", padded("plain text", 20000)},
                                       {"late.pdf", padded(std::string(1020, ' ') + "%PDF-1.4", 20000)},
                                       {"too-late.pdf", padded(std::string(1021, ' ') + "%PDF-1.4", 20000)}});
    selection.pdf = true;
    auto optimizer = make(dir / "sizes.zip");
    std::vector<std::u16string> names;
    for (int i = 0; i < optimizer->getCandidateCount(); ++i)
        names.push_back(optimizer->getCandidateName(i));
    EXPECT_EQ(names, (std::vector<std::u16string>{u"over.png", u"late.pdf"}));
}

// A zip of 70,000 small entries, and some larger ones of no known type, is scanned without a
// temporary file for any of them (every one after the archive's copy would fail) and quickly.
TEST_F(ZipArchiveOptimizerTest, ScansManyEntriesWithoutAFileForEach) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < 70000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "entries/%05d.txt", i);
        entries.emplace_back(name, i % 1000 == 0 ? std::string(12000, 'x') : std::string(name) + " holds a line\n");
    }
    writeStoredZip(dir / "many.zip", entries);
    os::injectFault(os::FaultPoint::CreateTempFile, ENOSPC, 1000000, 1);
    const std::clock_t start = std::clock();
    std::unique_ptr<ZipArchiveOptimizer> optimizer;
    EXPECT_NO_THROW(optimizer = make(dir / "many.zip"));
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    os::clearFaults();
    ASSERT_TRUE(optimizer);
    EXPECT_EQ(optimizer->getCandidateCount(), 0);
    EXPECT_EQ(progress.advances, 70000);
    // CPU time, which a busy machine stretches far less than wall time.
    EXPECT_LT(seconds, 10.0);
}

TEST_F(ZipArchiveOptimizerTest, ACancelEndsTheScanAtOnce) {
    progress.cancelAt = 3; // before the third entry (inner.ZIP) is looked at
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
// alone (about 600 MB apiece) are refused together, and the refusal names the inner archive's place. The
// inner archive is padded past the 10240 bytes below which an entry is not looked at.
TEST_F(ZipArchiveOptimizerTest, NestedArchivesShareOneAllowance) {
    python("import zipfile, io\n"
           "inner = io.BytesIO()\n"
           "with zipfile.ZipFile(inner, 'w') as z:\n"
           "    z.writestr('claims.bin', b'y' * 100); z.writestr('pad.bin', bytes(range(256)) * 44)\n"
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
    EXPECT_EQ(detail, u"[its entries expand to 601 MB, more than the 424 MB left for the file,inner.zip]");
}

// Archives whose directory cannot be trusted are refused before anything is written: a second
// entry of one name would be left behind, and an entry whose headers name different compression
// methods would be copied as data no reader can decompress.
TEST_F(ZipArchiveOptimizerTest, RefusesDuplicateNamesAndDisagreeingHeaders) {
    python("import zipfile, warnings\nwarnings.simplefilter('ignore')\n"
           "with zipfile.ZipFile('" + (dir / "twice.zip").string() + "', 'w') as z:\n"
           "    z.writestr('a.png', b'one'); z.writestr('A.png', b'other case'); z.writestr('a.png', b'two')\n");
    EXPECT_EQ(refusal<ZipException>(dir / "twice.zip"), u"[Two entries have the name a.png," + wide(dir / "twice.zip") + u"]");

    const auto made = trmtest::run({trmtest::python(), (trmtest::sourceDir() / "tests/hostile/make_hostile_files.py").string(),
                                    dir.path().string(), "method-mismatch.zip"});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const std::u16string detail = refusal<ZipException>(dir / "method-mismatch.zip");
    EXPECT_EQ(detail, u"[The entry's local header and its central directory record name different compression "
                      u"methods: notes.txt," + wide(dir / "method-mismatch.zip") + u"]");
    EXPECT_FALSE(fs::exists(dir / "out.zip"));
    EXPECT_EQ(tempFileCount(), 0u);
}
