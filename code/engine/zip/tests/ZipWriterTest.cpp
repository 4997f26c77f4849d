/*
 * Writes archives with ZipWriter and reads them back with other tools: raw header fields, Python's
 * zipfile, unzip and zipinfo. The writer is used through static calls on a handle: create gives it
 * or null, addFile returns 0 or a result code for one entry, and close or discard ends it. The
 * tests pin down which failures cost one entry and which stop further adding, when an existing
 * file is replaced, and which names, permissions and flags the result has. Faults and the umask
 * belong to the whole process, so a test that sets them has to put them back.
 */
#include <cerrno>
#include <ctime>

#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ZipFixture.h"
#include "ZipTestHelpers.h"
#include "engine/zip/ZipWriter.h"
#include "platform/os/FaultInjection.h"

namespace {

using namespace ziptest;

class ZipWriterTest : public TempFolderTest {
protected:
    // Faults are cleared even when an assertion ended the test early, so one still armed cannot
    // strike in a later test.
    void TearDown() override {
        os::clearFaults();
        TempFolderTest::TearDown();
    }
    // A file last written at the given local time.
    std::u16string source(const std::string& name, const std::string& bytes, int hour = 10, int minute = 15, int second = 31) {
        const auto path = write(name, bytes);
        std::tm tm{};
        // tm_year counts from 1900 and tm_mon from 0, so this is 4 March 2021.
        tm.tm_year = 2021 - 1900;
        tm.tm_mon = 2;
        tm.tm_mday = 4;
        tm.tm_hour = hour;
        tm.tm_min = minute;
        tm.tm_sec = second;
        // Lets mktime work out whether summer time applies, so the hour is right in the time zone
        // of the machine.
        tm.tm_isdst = -1;
        const std::int64_t ns = static_cast<std::int64_t>(std::mktime(&tm)) * 1000000000LL;
        EXPECT_EQ(os::setFileTimes(path, ns, ns), 0u);
        return path;
    }
    std::u16string target() const { return wide(dir / "out.zip"); }
};

TEST_F(ZipWriterTest, DeflatesOrStoresByNameWithRealSizesAndLocalTimes) {
    // Nine bytes of header text and 20000 letters make the 20009 expected in the listing.
    const std::string pdf = "%PDF-1.4 " + std::string(20000, 'a');
    auto* zip = ZipWriter::create(target(), nullptr);
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(ZipWriter::addFile(zip, u"report.pdf", source("report.pdf", pdf)), 0);
    // The content is no archive, yet the entry is stored, as the extension alone decides.
    EXPECT_EQ(ZipWriter::addFile(zip, u"photos.zip", source("photos.zip", "PK not really")), 0);
    // The backslash must come out as "/", and an empty file is still marked as deflated, with size
    // 0.
    EXPECT_EQ(ZipWriter::addFile(zip, u"sub\\empty.txt", source("empty.txt", "")), 0);
    EXPECT_EQ(ZipWriter::close(zip), 0);

    const std::string bytes = trmtest::readFile(dir / "out.zip");
    // Flags of 0 mean no encryption and no data descriptor behind the data, so the real sizes have
    // to be in the local header.
    EXPECT_EQ(zipfixture::localFlags(bytes), (std::vector<std::uint16_t>{0, 0, 0}));
    // 10:15:31 is stored with two-second precision, in local time.
    EXPECT_EQ(zipfixture::get16(bytes, 10), (10 << 11) | (15 << 5) | 15);
    EXPECT_EQ(zipfixture::get16(bytes, 12), ((2021 - 1980) << 9) | (3 << 5) | 4);
    const std::string listing = pythonListing(dir / "out.zip");
    EXPECT_NE(listing.find("report.pdf|20009|8|2021-03-04 10:15:30|"), std::string::npos) << listing;
    EXPECT_NE(listing.find("photos.zip|13|0|2021-03-04 10:15:30|"), std::string::npos) << listing;
    EXPECT_NE(listing.find("sub/empty.txt|0|8|2021-03-04 10:15:30|"), std::string::npos) << listing;
    const auto test = trmtest::run({"unzip", "-t", (dir / "out.zip").string()});
    EXPECT_EQ(test.exitCode, 0) << test.output;
    const auto info = trmtest::run({"zipinfo", (dir / "out.zip").string()});
    EXPECT_NE(info.output.find("defN 21-Mar-04 10:15 report.pdf"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("stor 21-Mar-04 10:15 photos.zip"), std::string::npos) << info.output;
}

TEST_F(ZipWriterTest, ResultCodesForBadUseAndMissingSources) {
    // A null handle is answered with a code and not dereferenced, so the result of a failed create
    // can be passed on.
    EXPECT_EQ(ZipWriter::close(nullptr), ZipWriter::ResultBadArgument);
    EXPECT_EQ(ZipWriter::addFile(nullptr, u"a", u"b"), ZipWriter::ResultBadArgument);
    EXPECT_EQ(ZipWriter::create(wide(dir / "no/such/folder/x.zip"), nullptr), nullptr);

    auto* zip = ZipWriter::create(target(), nullptr);
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(ZipWriter::addFile(zip, u"", source("a.txt", "a")), ZipWriter::ResultBadArgument);
    EXPECT_EQ(ZipWriter::addFile(zip, std::u16string(260, u'n'), source("a.txt", "a")), ZipWriter::ResultBadArgument);
    // Neither a refused name nor a missing source spoils the handle: the next file is added as
    // usual.
    EXPECT_EQ(ZipWriter::addFile(zip, u"gone.txt", wide(dir / "gone.txt")), ZipWriter::ResultOpenFailed);
    EXPECT_EQ(ZipWriter::addFile(zip, u"a.txt", source("a.txt", "a")), 0);
    // A full disk loses the entry, not the archive.
    os::injectFault(os::FaultPoint::Write, ENOSPC, 1);
    // source() runs as an argument, after the fault was armed but before addFile. The fault must
    // therefore not be used up by the helper's own write, or addFile would succeed.
    EXPECT_EQ(ZipWriter::addFile(zip, u"b.txt", source("b.txt", "b")), ZipWriter::ResultWriteFailed);
    // The faults are not cleared first: this entry has to succeed because the fault was spent on
    // b.txt.
    EXPECT_EQ(ZipWriter::addFile(zip, u"c.txt", source("c.txt", std::string(5000, 'c'))), 0);
    EXPECT_EQ(ZipWriter::close(zip), 0);
    const std::string listing = pythonListing(dir / "out.zip");
    EXPECT_NE(listing.find("a.txt|1|8|"), std::string::npos) << listing;
    EXPECT_NE(listing.find("c.txt|5000|8|"), std::string::npos) << listing;
    // What was written of the failed entry must appear neither in the directory nor as damage to
    // the entries around it.
    EXPECT_EQ(listing.find("b.txt"), std::string::npos) << listing;
    EXPECT_EQ(trmtest::run({"unzip", "-t", (dir / "out.zip").string()}).exitCode, 0);
}

TEST_F(ZipWriterTest, FailedSeekStopsAddingButCloseKeepsEarlierEntries) {
    auto* zip = ZipWriter::create(target(), nullptr);
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(ZipWriter::addFile(zip, u"a.txt", source("a.txt", "first")), 0);
    // The archive's first seek in an entry goes back to its local header.
    os::injectFault(os::FaultPoint::Seek, EIO, 1);
    EXPECT_EQ(ZipWriter::addFile(zip, u"b.txt", source("b.txt", "second")), ZipWriter::ResultSeekFailed);
    // Without this the next error could come from the fault itself. Cleared, it shows that the
    // handle remembers the failed seek and refuses further files, unlike after a failed write.
    os::clearFaults();
    EXPECT_EQ(ZipWriter::addFile(zip, u"c.txt", source("c.txt", "third")), ZipWriter::ResultFailedState);
    EXPECT_EQ(ZipWriter::close(zip), 0);
    const std::string listing = pythonListing(dir / "out.zip");
    // The entry finished before the failure is complete, and close still writes a directory for
    // it.
    EXPECT_EQ(listing.rfind("a.txt|5|8|", 0), 0u) << listing;
    EXPECT_EQ(listing.find("b.txt"), std::string::npos) << listing;
}

TEST_F(ZipWriterTest, ReplacesAnExistingFileOnlyAtClose) {
    trmtest::writeFile(dir / "out.zip", "previous archive");
    // Discarded (a cancelled run): the file that was there stays, nothing is left beside it.
    auto* dropped = ZipWriter::create(target(), nullptr);
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(ZipWriter::addFile(dropped, u"a.txt", source("a.txt", "a")), 0);
    // Ends the handle in place of close, so dropped must not be used after this.
    ZipWriter::discard(dropped);
    EXPECT_EQ(trmtest::readFile(dir / "out.zip"), "previous archive");
    // The two are out.zip and the source a.txt. A working file left in the folder would make it
    // three.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 2);

    auto* zip = ZipWriter::create(target(), nullptr);
    ASSERT_NE(zip, nullptr);
    // create has succeeded, yet the old content is still there: the new archive takes its place in
    // close, not before.
    EXPECT_EQ(trmtest::readFile(dir / "out.zip"), "previous archive");
    EXPECT_EQ(ZipWriter::addFile(zip, u"a.txt", source("a.txt", "a")), 0);
    EXPECT_EQ(ZipWriter::close(zip), 0);
    EXPECT_EQ(pythonListing(dir / "out.zip").rfind("a.txt|1|8|", 0), 0u);
}

// A zip made for mail is read by others: not the 0600 of its temporary file.
TEST_F(ZipWriterTest, ArchiveHasTheModeOfTheFileItReplacesOrTheUmask) {
    using P = std::filesystem::perms;
    // A fixed umask makes the result independent of the machine: 0666 without 022 is 0644.
    const mode_t savedMask = ::umask(022);
    auto* zip = ZipWriter::create(target(), nullptr);
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(ZipWriter::addFile(zip, u"a.txt", source("a.txt", "a")), 0);
    EXPECT_EQ(ZipWriter::close(zip), 0);
    EXPECT_EQ(std::filesystem::status(dir / "out.zip").permissions(),
              P::owner_read | P::owner_write | P::group_read | P::others_read);

    // Group write is a bit the umask of 022 would take away, so 0660 after the second close proves
    // that the mode came from the replaced file.
    std::filesystem::permissions(dir / "out.zip", P::owner_read | P::owner_write | P::group_read | P::group_write);
    zip = ZipWriter::create(target(), nullptr);
    ASSERT_NE(zip, nullptr);
    // Closing without a single entry is valid too and replaces the file.
    EXPECT_EQ(ZipWriter::close(zip), 0);
    EXPECT_EQ(std::filesystem::status(dir / "out.zip").permissions(),
              P::owner_read | P::owner_write | P::group_read | P::group_write);
    ::umask(savedMask);
}

// A zip of private files is as private as they are, whoever else may read the folder: it takes
// the bits every file it holds grants, and never more than the umask allows.
TEST_F(ZipWriterTest, AnArchiveIsReadableByNoMoreThanTheFilesItHolds) {
    struct Held {
        mode_t mode;
        const char* acl = nullptr; // a named user's entry on top of the mode
        gid_t group = 0;           // another group than the user's
    };
    struct Case {
        const char* name;
        std::vector<Held> held;
        mode_t expected;
    };
    // The expected mode is what all held files grant, less the umask: 0664 and 0640 share 0640.
    // With an ACL the group bits of a mode show the mask, so 0660 there hides a group with no
    // rights and gives 0600. Bits for group 4242 say nothing about the group of the zip, so they
    // count only if others may read as well: 0640 gives 0600, while 0644 stays 0644.
    const Case cases[] = {
        {"public", {{0644}}, 0644},
        {"one private among public ones", {{0644}, {0600}, {0644}}, 0600},
        {"readable by the group", {{0664}, {0640}}, 0640},
        {"never more than the umask", {{0666}}, 0644},
        {"a named user's ACL entry", {{0660, "u::rw-,u:1000:rw-,g::---,m::rw-,o::---"}}, 0600},
        {"another group", {{0640, nullptr, 4242}}, 0600},
        // Its members, denied, would read the zip as "others".
        {"another group, denied", {{0604, nullptr, 4242}}, 0600},
        {"another group, readable by all", {{0644, nullptr, 4242}}, 0644},
    };
    const mode_t savedMask = ::umask(022);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* zip = ZipWriter::create(target(), nullptr);
        ASSERT_NE(zip, nullptr);
        // The zip of the previous case goes away before close, so the mode has to come from the
        // held files and not from a file being replaced. In the first case there is none, and
        // remove just returns false.
        std::filesystem::remove(dir / "out.zip");
        for (std::size_t i = 0; i < c.held.size(); ++i) {
            const std::string name = "held" + std::to_string(i) + ".txt";
            const std::u16string path = source(name, "bytes");
            const auto native = (dir / name).string();
            if (c.held[i].acl) {
                acl_t acl = acl_from_text(c.held[i].acl);
                const bool set = acl_set_file(native.c_str(), ACL_TYPE_ACCESS, acl) == 0;
                acl_free(acl);
                // The ACL is freed before this, as the skip leaves the function.
                if (!set)
                    GTEST_SKIP() << "the file system takes no ACLs";
            }
            // Group 0 means the case wants no change. The -1 leaves the owner as it is.
            if (c.held[i].group && (::geteuid() != 0 || ::chown(native.c_str(), static_cast<uid_t>(-1), c.held[i].group) != 0))
                GTEST_SKIP() << "giving a file another group needs root";
            // Comes after the ACL and the group and before addFile, so the writer meets the final
            // rights. On a file with a named entry chmod sets the mask, and 0660 gives the same
            // rw- as the ACL text.
            ASSERT_EQ(::chmod(native.c_str(), c.held[i].mode), 0);
            EXPECT_EQ(ZipWriter::addFile(zip, os::fromNativePath(name), path), 0);
        }
        EXPECT_EQ(ZipWriter::close(zip), 0);
        struct stat st {};
        ASSERT_EQ(::stat((dir / "out.zip").c_str(), &st), 0);
        // The mask drops the file type, which st_mode also holds.
        EXPECT_EQ(st.st_mode & 07777, c.expected) << std::oct << (st.st_mode & 07777);
        // Null means there is no ACL to look at. acl_equiv_mode gives 0 when the ACL says no more
        // than the mode bits, so a named user's entry copied onto the zip would fail here.
        if (acl_t acl = acl_get_file((dir / "out.zip").c_str(), ACL_TYPE_ACCESS)) {
            EXPECT_EQ(acl_equiv_mode(acl, nullptr), 0) << "no named entries";
            acl_free(acl);
        }
        // The next case uses the names held0, held1 and so on again. Writing into an existing file
        // would keep its group and ACL and carry them into that case.
        for (std::size_t i = 0; i < c.held.size(); ++i)
            std::filesystem::remove(dir / ("held" + std::to_string(i) + ".txt"));
    }
    ::umask(savedMask);
}

// Names that code page 437 cannot hold keep their characters (UTF-8 flag), and a name given twice
// becomes two entries.
TEST_F(ZipWriterTest, NamesKeepTheirCharactersAndNeverCollide) {
    auto* zip = ZipWriter::create(target(), nullptr);
    ASSERT_NE(zip, nullptr);
    // The files on disk are called 1 to 6, so the entry names cannot clash there and are tested on
    // their own.
    EXPECT_EQ(ZipWriter::addFile(zip, u"caf\u00e9.txt", source("1", "cp437")), 0);
    EXPECT_EQ(ZipWriter::addFile(zip, u"\u041e\u0442\u0447\u0451\u0442.pdf", source("2", "cyrillic")), 0);
    EXPECT_EQ(ZipWriter::addFile(zip, u"\u5831\u544a.pdf", source("3", "cjk")), 0);
    EXPECT_EQ(ZipWriter::addFile(zip, u"report.pdf", source("4", "first")), 0);
    // Names are compared without regard to case, so this one clashes with report.pdf although the
    // spelling differs.
    EXPECT_EQ(ZipWriter::addFile(zip, u"Report.PDF", source("5", "second")), 0);
    EXPECT_EQ(ZipWriter::addFile(zip, u"report.pdf", source("6", "third")), 0);
    EXPECT_EQ(ZipWriter::close(zip), 0);

    const auto r = trmtest::run({trmtest::python(), "-c",
                                 "import zipfile,sys\n"
                                 "z=zipfile.ZipFile(sys.argv[1])\n"
                                 "assert z.testzip() is None\n"
                                 "for i in z.infolist(): print(i.filename, i.flag_bits & 0x800, z.read(i).decode())\n",
                                 (dir / "out.zip").string()});
    // 2048 is the UTF-8 flag 0x800, set just for the names code page 437 lacks. The number of a
    // repeated name goes before the extension, and each name keeps its own spelling:
    // Report(1).PDF, then report(2).pdf.
    EXPECT_EQ(r.output, "caf\u00e9.txt 0 cp437\n"
                        "\u041e\u0442\u0447\u0451\u0442.pdf 2048 cyrillic\n"
                        "\u5831\u544a.pdf 2048 cjk\n"
                        "report.pdf 0 first\n"
                        "Report(1).PDF 0 second\n"
                        "report(2).pdf 0 third\n")
        << r.output;
    const std::string bytes = trmtest::readFile(dir / "out.zip");
    EXPECT_EQ(bytes.find("caf\xc3\xa9"), std::string::npos); // stored as 437, not UTF-8
    EXPECT_EQ(trmtest::run({"unzip", "-t", (dir / "out.zip").string()}).exitCode, 0);
}

TEST_F(ZipWriterTest, RefusesWhatWouldPassFourGibibytes) {
    const auto big = write("big.bin", "");
    // That is 4294967296 bytes, one more than a 32-bit size field can hold.
    std::filesystem::resize_file(dir / "big.bin", 0x100000000ull); // sparse
    auto* zip = ZipWriter::create(target(), nullptr);
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(ZipWriter::addFile(zip, u"big.bin", big), ZipWriter::ResultTooLarge);
    // The refusal costs that entry alone, and the handle goes on working.
    EXPECT_EQ(ZipWriter::addFile(zip, u"a.txt", source("a.txt", "a")), 0);
    EXPECT_EQ(ZipWriter::close(zip), 0);
    EXPECT_EQ(trmtest::run({"unzip", "-t", (dir / "out.zip").string()}).exitCode, 0);
}

TEST_F(ZipWriterTest, PasswordEncryptsWithTheTraditionalCipher) {
    auto* zip = ZipWriter::create(target(), "s3cret");
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(ZipWriter::addFile(zip, u"a.txt", source("a.txt", std::string(3000, 'a'))), 0);
    // Stored by its extension, so its text would be readable in the archive if it were not
    // encrypted. The deflated a.txt could not show that.
    EXPECT_EQ(ZipWriter::addFile(zip, u"b.gz", source("b.gz", "stored bytes")), 0);
    EXPECT_EQ(ZipWriter::close(zip), 0);
    const std::string bytes = trmtest::readFile(dir / "out.zip");
    EXPECT_EQ(bytes.find("stored bytes"), std::string::npos);
    EXPECT_EQ(bytes.find("s3cret"), std::string::npos);
    const auto r = trmtest::run({trmtest::python(), "-c",
                                 "import zipfile,sys\n"
                                 "z=zipfile.ZipFile(sys.argv[1]); z.setpassword(b's3cret')\n"
                                 "print(len(z.read('a.txt')), z.read('b.gz').decode(), [i.flag_bits for i in z.infolist()])\n",
                                 (dir / "out.zip").string()});
    // 9 is bit 0 for encryption plus bit 3 for a data descriptor, which entries without a password
    // do not have. Python getting both contents back shows that the key and the sizes are right.
    EXPECT_EQ(r.output, "3000 stored bytes [9, 9]\n");
    const auto wrong = trmtest::run({"unzip", "-P", "wrong", "-t", (dir / "out.zip").string()});
    // The cipher checks a password against very little, so a wrong one may get past the header.
    // The CRC of the decrypted data then still fails the test.
    EXPECT_NE(wrong.exitCode, 0);
}

} // namespace
