/*
 * Tests the storage classes on real compound files in a temporary directory. A test builds its
 * source with makeFile, runs the code on it, then reopens the result through listFile or
 * readStream and compares names and bytes. Storages that write are closed before the result is
 * reopened, which is why many of them live in an inner block. Failures are checked by their full
 * message, so the wording of the exceptions is part of what is fixed here.
 */
#include <gtest/gtest.h>

#include "OleTestFiles.h"
#include "engine/ole/CompoundFile.h"
#include "engine/ole/OLEStorage.h"
#include "engine/ole/OLEStorageException.h"
#include "engine/ole/PP97DualStorage.h"
#include "engine/ole/Stream.h"
#include "platform/olestorage/PropertySet.h"
#include "platform/os/FaultInjection.h"

using namespace oletest;
using Elements = std::vector<std::pair<std::string, std::string>>;
using StringList = std::vector<std::string>;

namespace {

// Catches E and classes derived from it; any other exception leaves the helper and fails the test.
// When nothing is thrown the marker text comes back, which matches no expected message, so a
// missing exception fails the comparison too.
template <class E, class F>
std::u16string messageOf(F&& f) {
    try {
        f();
    } catch (const E& e) {
        return e.getMessage();
    }
    return u"<nothing thrown>";
}

// Three causes must stay distinct: a file that is no compound file, a file that does not exist
// (80030002 is STG_E_FILENOTFOUND), and a file held by another open.
TEST(OLEStorage, OpenFailuresAreToldApart) {
    trmtest::TempDir dir;
    trmtest::writeFile(dir / "zip.ppt", std::string("PK\x03\x04 not a compound file", 24));
    OLEStorage s;
    EXPECT_EQ(messageOf<OLEStorageNotStorageException>([&] { s.open(wide(dir / "zip.ppt")); }),
              u"The file exists but is not a storage object");
    std::u16string missing = wide(dir / "missing.ppt");
    EXPECT_EQ(messageOf<Exception>([&] { s.open(missing); }),
              u"General exception [HRESULT(80030002) - opening storage [" + missing + u"]]");

    makeFile(dir / "held.ppt", {{"PowerPoint Document", "x"}});
    // Stays open to the end of the test, so both the open and the create below meet a file that is
    // held exclusively.
    olestorage::StoragePtr writer;
    ASSERT_EQ(olestorage::openStorage(wide(dir / "held.ppt"), olestorage::STGM_READWRITE | olestorage::STGM_SHARE_EXCLUSIVE, writer),
              olestorage::S_OK);
    EXPECT_EQ(messageOf<OLEStorageSharingException>([&] { s.open(wide(dir / "held.ppt")); }), u"OLE storage sharing violation");
    EXPECT_EQ(messageOf<OLEStorageSharingException>([&] { s.create(wide(dir / "held.ppt")); }), u"OLE storage sharing violation");
    // The failed calls above must leave neither side set, so both accessors still throw.
    EXPECT_EQ(messageOf<Exception>([&] { s.inputStorage(); }), u"General exception [Invalid read stream handle]");
    EXPECT_EQ(messageOf<Exception>([&] { s.outputStorage(); }), u"General exception [Invalid write stream handle]");
}

TEST(OLEStorage, StreamOpenOfAMissingStream) {
    trmtest::TempDir dir;
    makeFile(dir / "a.ppt", {{"PowerPoint Document", "x"}});
    OLEStorage s;
    s.open(wide(dir / "a.ppt"));
    // The same absent stream gives false from an OLEStream and an exception from the named Stream
    // around it.
    OLEStream plain;
    EXPECT_FALSE(plain.open(s, u"Current User"));
    Stream named(u"Current User");
    EXPECT_EQ(messageOf<IOException>([&] { named.open(s); }), u"I/O exception [Error opening stream [Current User]]");
    EXPECT_FALSE(named.isOpen());
}

TEST(OLEStorage, CopyRemainingLeavesOutWhatTheDriversWrite) {
    trmtest::TempDir dir;
    auto src = dir / "src.doc";
    const auto rootClass = olestorage::guidFromString("{00020906-0000-0000-C000-000000000046}");
    // The first eight streams must be left out of the copy. "Book" and "Data2" must come through,
    // and "Data2" shows that "Data" is matched as a whole name, not as a prefix.
    makeFile(src,
             {{"Current User", "1"}, {"Pictures", "1"}, {"PowerPoint Document", "1"}, {"Workbook", "1"}, {"Data", "1"},
              {"1Table", "1"}, {"0Table", "1"}, {"WordDocument", "1"}, {"Book", "b"}, {"Data2", "d"},
              {"ObjectPool/_1", "o"}, {"ObjectPoolX/s", "o"}, {"MBD0001/s", "m"}, {"MBD0002/s", "m"}, {"Other/s", "x"}},
             rootClass);
    // In the first case MBD0001 is listed but dropMbd is false, so the list has no effect. In the
    // second "ObjectPoolX" goes along with "ObjectPool", so that match is by prefix. In the third
    // MBD0001 goes and MBD0002, which is not listed, stays.
    struct Case {
        const char* what;
        bool skipObjectPool, dropMbd;
        std::vector<std::u16string> drop;
        StringList storages;
    } cases[] = {
        {"nothing skipped", false, false, {u"MBD0001"}, {"MBD0001/", "MBD0002/", "ObjectPool/", "ObjectPoolX/", "Other/"}},
        {"object pools skipped", true, false, {}, {"MBD0001/", "MBD0002/", "Other/"}},
        {"listed MBD storage dropped", false, true, {u"MBD0001"}, {"MBD0002/", "ObjectPool/", "ObjectPoolX/", "Other/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto out = dir / "out.doc";
        {
            // Destroyed at the end of the block, which releases the output before it is listed and
            // opened again below.
            OLEStorage s;
            s.open(wide(src));
            s.create(wide(out));
            s.copyRemaining(c.skipObjectPool, c.dropMbd, c.drop);
            s.commit();
        }
        StringList top;
        // Keeps the top level: "Book" has no slash and "Other/" has its one slash at the end,
        // while "Other/s" is passed over.
        for (const auto& e : listFile(out))
            if (e.find('/') == std::string::npos || e.find('/') == e.size() - 1)
                top.push_back(e);
        StringList expected = {"Book", "Data2"};
        expected.insert(expected.end(), c.storages.begin(), c.storages.end());
        // listFile returns sorted names, so the joined expectation has to be sorted as well.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(top, expected);
        olestorage::StoragePtr root;
        olestorage::StatInfo info;
        ASSERT_EQ(olestorage::openStorage(wide(out), olestorage::STGM_READ | olestorage::STGM_SHARE_DENY_WRITE, root), 0);
        root->stat(info);
        // The class id of the source's root must arrive on the output's root, not just the
        // elements below it.
        EXPECT_EQ(info.clsid, rootClass);
    }
}

TEST(OLEStorage, CopyNumberedChildren) {
    trmtest::TempDir dir;
    auto src = dir / "src.doc";
    makeFile(src, {{"ObjectPool/_5/a", "5"}, {"ObjectPool/_12/a", "12"}, {"ObjectPool/_-3/a", "-3"}, {"ObjectPool/_7/a", "7"}});
    auto copy = [&](std::vector<std::int32_t> numbers, const std::string& name = "ObjectPool") {
        {
            OLEStorage s;
            s.open(wide(src));
            s.create(wide(dir / "out.doc"));
            // No commit call follows, yet the copied children are expected in the file once the
            // storage is closed. A change to copyNumberedChildren has to keep that true.
            s.copyNumberedChildren(os::fromNativePath(name), numbers);
        }
        return listFile(dir / "out.doc");
    };
    // The names come in byte order, not by number: '-' sorts before '1' and '1' before '5'. "_7"
    // was not asked for and must be absent.
    EXPECT_EQ(copy({5, 12, -3}),
              (StringList{"ObjectPool/", "ObjectPool/_-3/", "ObjectPool/_-3/a", "ObjectPool/_12/", "ObjectPool/_12/a", "ObjectPool/_5/",
                          "ObjectPool/_5/a"}));
    // Numbers without a match are no error, and then not even an empty "ObjectPool" is made. The
    // empty list also shows that the output is a valid storage, as listFile would otherwise return
    // its marker text.
    EXPECT_EQ(copy({99}), StringList{});
    EXPECT_EQ(messageOf<Exception>([&] { copy({1}, "Missing"); }),
              u"General exception [HRESULT(80030002) - opening substorage [Missing]]");
}

TEST(OLEStorage, VersionProperty) {
    trmtest::TempDir dir;
    // The major version is in the upper 16 bits, so 0x00110000 is 17. A version of 0 can be read
    // but does not count as having one. With the top bit set the value is negative as a signed
    // 32-bit number: it still counts as a version, but the comparison with 0x110000 is signed and
    // fails.
    struct Case {
        const char* what;
        bool withSet;
        std::uint32_t version;
        bool read, has, atLeast17;
    } cases[] = {
        {"no property set", false, 0, false, false, false},
        {"version 16", true, 0x00100000, true, true, false},
        {"version 17", true, 0x00110000, true, true, true},
        {"top bit set", true, 0x80110000, true, true, false},
        {"zero", true, 0, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Elements e{{"WordDocument", "w"}};
        if (c.withSet)
            e.push_back({"\x05" "DocumentSummaryInformation", summaryWithVersion(c.version)});
        makeFile(dir / "v.doc", e);
        OLEStorage s;
        s.open(wide(dir / "v.doc"));
        std::int32_t v = -1;
        EXPECT_EQ(s.readVersionProperty(v), c.read);
        // The value is compared just where the read is expected to succeed; in the other case
        // nothing is required of v.
        if (c.read) {
            EXPECT_EQ(static_cast<std::uint32_t>(v), c.version);
        }
        EXPECT_EQ(s.hasVersionProperty(), c.has);
        EXPECT_EQ(s.isVersionAtLeast(0x110000), c.atLeast17);
    }
}

TEST(OLEStorage, ObjectInfoFlag) {
    trmtest::TempDir dir;
    // The flag is bit 0x40 of the first byte, so 40 00 sets it and 00 40 does not. The explicit
    // length of 2 keeps the zero bytes, at which a plain literal would be cut off. "_4" has no
    // storage at all and must give false rather than throw.
    makeFile(dir / "o.doc", {{"ObjectPool/_1/\x03ObjInfo", std::string("\x40\x00", 2)},
                             {"ObjectPool/_2/\x03ObjInfo", std::string("\x00\x40", 2)},
                             {"ObjectPool/_3/\x03ObjInfo", "\x40"}});
    OLEStorage s;
    s.open(wide(dir / "o.doc"));
    EXPECT_TRUE(s.objectInfoFlag(u"_1"));
    EXPECT_FALSE(s.objectInfoFlag(u"_2"));
    EXPECT_FALSE(s.objectInfoFlag(u"_3")); // too short
    EXPECT_FALSE(s.objectInfoFlag(u"_4"));
}

TEST(OLEStorage, RewriteCompactDropsFreeSectorsAndKeepsContent) {
    trmtest::TempDir dir;
    auto path = dir / "w.doc";
    makeFile(path, {{"WordDocument", std::string(9000, 'w')}, {"ObjectPool/_1/a", "x"}});
    // The file as makeFile wrote it serves as the reference size; the 512 * 20 = 10,240 bytes
    // added next must be gone after the rewrite.
    const std::string compact = trmtest::readFile(path);
    // Sectors past the end of everything the FAT uses are free.
    trmtest::writeFile(path, compact + std::string(512 * 20, '\0'));
    OLEStorage::rewriteCompact(wide(path));
    EXPECT_EQ(trmtest::readFile(path).size(), compact.size());
    EXPECT_EQ(listFile(path), (StringList{"ObjectPool/", "ObjectPool/_1/", "ObjectPool/_1/a", "WordDocument"}));
    EXPECT_EQ(readStream(path, u"WordDocument"), std::string(9000, 'w'));

    // Nothing happens to what cannot be copied, is no storage, or is held by another open.
    OLEStorage::rewriteCompact(wide(dir / "missing.doc"));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.doc"));
    trmtest::writeFile(dir / "text.doc", "plain text");
    OLEStorage::rewriteCompact(wide(dir / "text.doc"));
    EXPECT_EQ(trmtest::readFile(dir / "text.doc"), "plain text");
    trmtest::writeFile(path, compact + std::string(512 * 20, '\0'));
    // This open denies writing to others, so the rewrite has to give up quietly and the 10,240
    // extra bytes remain.
    olestorage::StoragePtr held;
    ASSERT_EQ(olestorage::openStorage(wide(path), olestorage::STGM_READ | olestorage::STGM_SHARE_DENY_WRITE, held), 0);
    OLEStorage::rewriteCompact(wide(path));
    EXPECT_EQ(trmtest::readFile(path).size(), compact.size() + 512 * 20);
}

TEST(OLEStorage, CommitReportsAFullDisk) {
    trmtest::TempDir dir;
    makeFile(dir / "in.doc", {{"WordDocument", std::string(5000, 'w')}});
    {
        CompoundFile doc(wide(dir / "in.doc"), wide(dir / "out.doc"));
        doc.createOutput();
        ASSERT_EQ(doc.copyElement(u"WordDocument"), 0);
        // A missing element is reported through the return code here, not by an exception.
        EXPECT_EQ(doc.copyElement(u"Nothing"), olestorage::STG_E_FILENOTFOUND);
        // From here writes fail as on a full disk, which has to surface as 80030070,
        // STG_E_MEDIUMFULL.
        os::injectFault(os::FaultPoint::Write, ENOSPC);
        EXPECT_EQ(messageOf<Exception>([&] { doc.commitOutput(); }),
                  u"General exception [HRESULT(80030070) - committing storage [" + wide(dir / "out.doc") + u"]]");
        os::clearFaults();
        // Committing again with the fault cleared must succeed and give the full content, so a
        // failed commit may not discard what was copied.
        doc.commitOutput();
    }
    EXPECT_EQ(readStream(dir / "out.doc", u"WordDocument"), std::string(5000, 'w'));
}

TEST(OLEStorage, DualStorageExtraction) {
    trmtest::TempDir dir;
    makeFile(dir / "dual.ppt", {{"Header", "95"},
                                {"PP97_DUALSTORAGE/PowerPoint Document", std::string(6000, 'p')},
                                {"PP97_DUALSTORAGE/Current User", "u"}});
    makeFile(dir / "pp4.ppt", {{"PP40", "4"}});
    TempFilePtr extracted;
    {
        PP97DualStorage dual(wide(dir / "dual.ppt"));
        ASSERT_TRUE(dual.hasDualStorage());
        // Held outside the block so that the temporary file outlives the PP97DualStorage that made
        // it; closing that object first releases the file for reading.
        extracted = dual.extractToTempFile();
        EXPECT_EQ(dual.extractToTempFile(), extracted);
    }
    std::filesystem::path out = os::nativePath(extracted->getPath());
    // The children of the substorage become root elements, without the "PP97_DUALSTORAGE/" prefix,
    // and the outer "Header" stream is not taken along.
    EXPECT_EQ(listFile(out), (StringList{"Current User", "PowerPoint Document"}));
    EXPECT_EQ(readStream(out, u"PowerPoint Document"), std::string(6000, 'p'));
    EXPECT_FALSE(PP97DualStorage(wide(dir / "pp4.ppt")).hasDualStorage());
}

} // namespace
