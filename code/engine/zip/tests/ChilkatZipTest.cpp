/*
 * Runs ChilkatZip against small archives that zipfixture::build makes in a temporary folder, in
 * the order a caller uses it: open, look up or extract, queue changes, commit. Queued changes
 * reach the archive at commit; destroying the object without it drops them. Refusals are compared
 * through thrownDetail, which gives back the exception's detail text, or "<nothing thrown>" when
 * the call succeeds. The committed archive is read back with Python and unzip, so an error shared
 * by the class's own reading and writing would still show.
 */
#include <gtest/gtest.h>

#include "ZipFixture.h"
#include "ZipTestHelpers.h"
#include "engine/streams/TempFile.h"
#include "engine/zip/ChilkatZip.h"

namespace {

using namespace ziptest;
using zipfixture::Entry;

class ChilkatZipTest : public TempFolderTest {
protected:
    std::string contentOf(TempFile& f) { return trmtest::readFile(std::filesystem::path(narrow(f.getPath()))); }
};

TEST_F(ChilkatZipTest, OpenRefusesWhatDoesNotBeginWithALocalHeader) {
    // The detail names the reason and the archive.
    const auto emptyZip = write("empty.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    // The file is a bare 22-byte end record with no entries. The zip format allows that, yet open
    // refuses it because the first four bytes are not a local header's signature.
    EXPECT_EQ(thrownDetail<ZipFileNotFoundException>([&] { ChilkatZip(emptyZip).open(); }),
              u"[The file does not begin with a zip entry," + emptyZip + u"]");
    // Two bytes cannot hold the four-byte signature, so a file that is too short gets the same
    // detail as one with the wrong start.
    const auto shortFile = write("short.zip", "PK");
    EXPECT_EQ(thrownDetail<ZipFileNotFoundException>([&] { ChilkatZip(shortFile).open(); }),
              u"[The file does not begin with a zip entry," + shortFile + u"]");
    // Begins like a zip but the kit cannot read it.
    const auto broken = write("broken.zip", std::string("PK\x03\x04", 4) + std::string(100, 'x'));
    // The signature passes here, so the refusal comes from a later step and carries a different
    // detail.
    EXPECT_EQ(thrownDetail<ZipFileNotFoundException>([&] { ChilkatZip(broken).open(); }),
              u"[Not a zip archive," + broken + u"]");
    // A missing file is told apart by its exception type, not by the detail text.
    EXPECT_THROW(ChilkatZip(wide(dir / "missing.zip")).open(), FileNotFoundException);
}

// A package that is optimised is checked on opening; probes (detection, tags) still read it.
TEST_F(ChilkatZipTest, APackageToOptimiseMustBeSound) {
    const Entry document{"word/document.xml", "<d/>"};
    // The two names differ only in letter case, which is enough to count as duplicates; the detail
    // quotes the later spelling.
    const auto twice = write("twice.docx", zipfixture::build({document, Entry{"Word/Document.XML", "<e/>"}}));
    // The local header says stored (0) while the central directory keeps the fixture's default,
    // deflate (8).
    Entry mismatch{"word/media/image1.png", std::string(300, 'p')};
    mismatch.localMethod = 0;
    const auto headers = write("headers.docx", zipfixture::build({document, mismatch}));
    const auto big = write("big.docx", zipfixture::build({document, Entry{"word/media/image1.png", std::string(3000, 'p')}}));

    // Opens the package with exactly allowance bytes left in the budget, by charging the rest of
    // kFloor beforehand. The subtraction is unsigned, so allowance must not exceed kFloor.
    // requireSoundPackage comes before open because the checks run while opening.
    const auto refusal = [](const std::u16string& path, std::uint64_t allowance) {
        return thrownDetail<ZipException>([&] {
            ChilkatZip zip(path);
            ExpansionBudget budget(0);
            budget.charge(ExpansionBudget::kFloor - allowance, path);
            zip.requireSoundPackage(budget);
            zip.open();
        });
    };
    EXPECT_EQ(refusal(twice, 1 << 20), u"[Two entries have the name Word/Document.XML," + twice + u"]");
    EXPECT_EQ(refusal(headers, 1 << 20), u"[The entry's local header and its central directory record name different "
                                         u"compression methods: word/media/image1.png," + headers + u"]");
    // The entries of big.docx expand to 4 + 3000 = 3004 bytes. An allowance of 3004 is just enough
    // and 3003 is one byte short, so the limit is inclusive. The message gives both amounts as 1
    // MB, so its figures cannot show how close the two were.
    EXPECT_EQ(refusal(big, 3004), u"<nothing thrown>");
    EXPECT_EQ(refusal(big, 3003), u"[its entries expand to 1 MB, more than the 1 MB left for the file," + big + u"]");

    // The same three archives open without complaint when requireSoundPackage was not called, so
    // the checks belong to that call and not to open itself.
    for (const auto& path : {twice, headers, big}) {
        ChilkatZip probe(path);
        EXPECT_NO_THROW(probe.open());
    }
}

TEST_F(ChilkatZipTest, LooksUpByPatternAndCaseAndCountsPendingAdditions) {
    const auto one = write("one.docx", zipfixture::build({Entry{"word/document.xml", "<d/>"}, Entry{"word/", "", 0}}));
    const auto two = write("two.docx", zipfixture::build({Entry{"word/document2.xml", "<d/>"}}));
    // The star must match nothing at all in one.docx and the "2" in two.docx.
    for (const auto& path : {one, two}) {
        ChilkatZip zip(path);
        zip.open();
        EXPECT_TRUE(zip.exists(u"word/document*.xml"));
        EXPECT_FALSE(zip.exists(u"ppt/presentation.xml"));
    }
    ChilkatZip zip(one);
    zip.open();
    // Lookup ignores letter case, drops a leading slash and treats a backslash as a folder
    // separator.
    EXPECT_TRUE(zip.exists(u"Word/Document.XML"));
    EXPECT_TRUE(zip.exists(u"/word\\document.xml"));

    const auto source = write("custom.xml", "<Properties/>");
    // A queued addition is visible to exists at once, before any commit, while listEntries leaves
    // it out.
    zip.addEntry(source, u"docProps/custom.xml");
    EXPECT_TRUE(zip.exists(u"docProps/custom.xml"));
    EXPECT_EQ(zip.getEntryCount(), 2);
    // The stale element shows that listEntries replaces the vector's content instead of appending
    // to it.
    std::vector<std::u16string> names{u"stale"};
    zip.listEntries(names);
    EXPECT_EQ(names, std::vector<std::u16string>{u"word/document.xml"}); // no folder, no pending entry
}

TEST_F(ChilkatZipTest, ExtractsEmptyEntriesOnlyWhenTheyAreNotXml) {
    // Names ending in .xml in either case, and .rels, count as XML, where an empty part is an
    // error; an empty image is legitimate.
    const auto path = write("x.xlsx", zipfixture::build({Entry{"xl/styles.xml", ""}, Entry{"Data.XML", ""}, Entry{"_rels/.rels", ""},
                                                          Entry{"media/image1.png", ""}, Entry{"media/image2.png", "PNG", 0}}));
    ChilkatZip zip(path);
    zip.open();
    TempFile target;
    // Old content in the target makes it visible if extracting an empty entry fails to truncate
    // the file.
    trmtest::writeFile(narrow(target.getPath()), "old content");
    EXPECT_THROW(zip.extractEntry(u"xl/styles.xml", target), ZeroSizeXMLException);
    EXPECT_THROW(zip.extractEntry(u"Data.XML", target), ZeroSizeXMLException);
    EXPECT_THROW(zip.extractEntry(u"_rels/.rels", target), ZeroSizeXMLException);
    zip.extractEntry(u"media/image1.png", target);
    EXPECT_EQ(contentOf(target), "");
    zip.extractEntry(u"MEDIA/IMAGE2.PNG", target);
    EXPECT_EQ(contentOf(target), "PNG");
    EXPECT_EQ(thrownDetail<EntryInZipNotFoundException>([&] { zip.extractEntry(u"media/none.png", target); }), u"media/none.png");
}

// The first extraction keeps a copy that serves later ones, so repeated reads do not depend on the
// archive's bytes staying as they were.
TEST_F(ChilkatZipTest, SecondExtractionIsServedFromTheCachedCopy) {
    const std::string bytes = zipfixture::build({Entry{"ppt/slides/slide1.xml", "<slide/>"}});
    const auto path = write("p.pptx", bytes);
    ChilkatZip zip(path);
    zip.open();
    TempFile first, second;
    zip.extractEntry(u"ppt/slides/slide1.xml", first);
    // Spoil the archive in place: only a read from the cache can still give the content.
    trmtest::writeFile(dir / "p.pptx", std::string(bytes.size(), 'z'));
    zip.extractEntry(u"ppt/slides/slide1.xml", second);
    EXPECT_EQ(contentOf(second), "<slide/>");
}

// Kept entries come first in their old order, with their own time and method, even when renamed.
// New and replaced ones follow in name order, not call order, dated 1980-01-01, the earliest time
// a zip can hold.
TEST_F(ChilkatZipTest, ChangesAreWrittenAtCommitWithTheFixedTime) {
    const auto path = write("c.pptx", zipfixture::build({
                                          Entry{"[Content_Types].xml", "<Types/>", 8, 0, true},
                                          Entry{"ppt/media/image1.png", std::string(3000, 'p'), 0, 0, true},
                                          Entry{"ppt/media/image2.emf", "EMF", 8, 0, true},
                                          Entry{"ppt/slides/slide1.xml", "<old/>", 8, 0, true},
                                          Entry{"a.xml", "<lower/>"},
                                      }));
    const auto newSlide = write("slide.xml", "<new/>");
    const auto first = write("first.bin", "first");
    const auto second = write("second.bin", "second");
    const auto upper = write("upper.xml", "<upper/>");
    {
        ChilkatZip zip(path);
        zip.open();
        TempFile scratch;
        zip.extractEntry(u"ppt/media/image2.emf", scratch); // cached only: never written again
        // A replaced entry gives up its old place: slide1.xml was fourth and is written among the
        // additions.
        zip.replaceEntry(newSlide, u"ppt/slides/slide1.xml");
        zip.renameEntry(u"ppt/media/image1.png", u"ppt/media/image1.jpeg");
        zip.addEntry(first, u"ppt/media/image9.bin");
        zip.addEntry(second, u"ppt/media/image9.bin"); // the second source wins
        // Renaming works on an addition that is still pending, so image9.bin never appears in the
        // result.
        zip.renameEntry(u"ppt/media/image9.bin", u"ppt/media/image3.bin");
        zip.addEntry(upper, u"A.xml"); // differs from a.xml only in case: still written
        zip.deleteEntry(u"no/such/entry.xml");
        zip.replaceEntry(upper, u"ppt/slides/slide2.xml"); // missing: simply added
        std::filesystem::remove(dir / "second.bin");       // sources were copied at once
        zip.commit(true);
        EXPECT_EQ(thrownDetail<ZipException>([&] { zip.commit(true); }), u"<nothing thrown>"); // closed: no-op
    }
    EXPECT_EQ(tempFileCount(), 0u) << "temporary files removed with the object";
    // Sizes show which source was used: image3.bin has 6 bytes for "second", where "first" would
    // give 5. A.xml and slide2.xml share their last column because both come from upper.xml.
    EXPECT_EQ(pythonListing(dir / "c.pptx"),
              "[Content_Types].xml|8|8|2020-06-15 10:15:30|5ab377c4\n"
              "ppt/media/image1.jpeg|3000|0|2020-06-15 10:15:30|41597c22\n"
              "ppt/media/image2.emf|3|8|2020-06-15 10:15:30|0766ccb0\n"
              "a.xml|8|8|2020-06-15 10:15:30|f5d5414f\n"
              "A.xml|8|0|1980-01-01 00:00:00|d29eef9c\n" // tiny entries are stored: deflating would not shrink them
              "ppt/media/image3.bin|6|0|1980-01-01 00:00:00|352f7829\n"
              "ppt/slides/slide1.xml|6|0|1980-01-01 00:00:00|3d5bcd8f\n"
              "ppt/slides/slide2.xml|8|0|1980-01-01 00:00:00|d29eef9c\n");
    // Bit 3 (value 8) of the flags announces sizes placed after the data; with it clear, the local
    // header itself must carry them.
    for (std::uint16_t f : zipfixture::localFlags(trmtest::readFile(dir / "c.pptx")))
        EXPECT_EQ(f & 8, 0) << "no data descriptors";
    const auto unzip = trmtest::run({"unzip", "-t", (dir / "c.pptx").string()});
    EXPECT_EQ(unzip.exitCode, 0) << unzip.output;
}

TEST_F(ChilkatZipTest, DestructionWithoutCommitChangesNothing) {
    const std::string bytes = zipfixture::build({Entry{"a.xml", "<a/>"}, Entry{"b.xml", "<b/>"}});
    const auto path = write("d.docx", bytes);
    const auto source = write("s.xml", "<s/>");
    {
        // The inner scope makes the destructor run before the checks below, with a cached copy and
        // three kinds of change outstanding.
        ChilkatZip zip(path);
        zip.open();
        TempFile scratch;
        zip.extractEntry(u"a.xml", scratch);
        zip.deleteEntry(u"b.xml");
        zip.addEntry(source, u"c.xml");
        zip.renameEntry(u"a.xml", u"z.xml");
    }
    // The comparison is byte for byte, so even a rewrite with equal entries would fail.
    EXPECT_EQ(trmtest::readFile(dir / "d.docx"), bytes);
    EXPECT_EQ(tempFileCount(), 0u);
}

TEST_F(ChilkatZipTest, RenameOfAnUnknownNameFailsAndEncryptionIsReported) {
    // The last value, 1, sets the encryption flag; the data stays plain, so the answers below rest
    // on the flag alone.
    Entry secret{"secret.txt", "xx", 0, 1};
    const auto path = write("e.zip", zipfixture::build({secret}));
    ChilkatZip zip(path);
    zip.open();
    // Renaming an unknown name throws, whereas deleteEntry passes over one silently.
    EXPECT_THROW(zip.renameEntry(u"none", u"other"), EntryInZipNotFoundException);
    EXPECT_TRUE(zip.isPasswordProtected());
    EXPECT_FALSE(zip.isStronglyEncrypted());
    TempFile target;
    // Encryption does not stop open; it is refused when the entry is extracted, and the detail
    // names the entry, not the archive.
    EXPECT_EQ(thrownDetail<ZipExtractException>([&] { zip.extractEntry(u"secret.txt", target); }),
              u"[The entry is encrypted,secret.txt]");
}

} // namespace
