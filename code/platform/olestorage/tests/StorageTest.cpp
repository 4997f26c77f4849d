/*
 * Tests the compound file layer from outside, by writing files, opening them again and comparing
 * contents and result codes. Several tests start from makeSample; putStream and getStream carry
 * the bytes in and out, and pattern makes the expected bytes anew. Changes are committed on the
 * root, and a test that reopens its file to check it first releases the writing handles, since
 * those opens are exclusive. Damaged files are patches of the sample, while the version 4 file is
 * laid out byte by byte.
 */
#include <cstring>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/olestorage/CompoundFile_p.h"
#include "platform/olestorage/PropertySet.h"
#include "platform/olestorage/Storage.h"
#include "platform/os/FaultInjection.h"
#include "platform/os/Files.h"

using namespace olestorage;

namespace {

constexpr std::uint32_t kRead = STGM_READ | STGM_SHARE_DENY_WRITE;
constexpr std::uint32_t kReadWrite = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
constexpr std::uint32_t kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

std::u16string wide(const std::filesystem::path& p) { return os::fromNativePath(p.string()); }

// Bytes a test can make again from length and seed: byte i is (31 * i + seed) modulo 256, so seed
// 1 starts 1, 32, 63. The sample's streams have different seeds, so one read in place of another
// shows as a mismatch.
std::string pattern(std::size_t n, int seed) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 31 + seed) & 0xFF);
    return s;
}

// The ASSERT macros return from this helper alone: a failure marks the test as failed, but the
// caller goes on. The stream handle is released on return, before the caller commits or reads.
void putStream(Storage& parent, std::u16string_view name, const std::string& bytes) {
    StreamPtr s;
    ASSERT_EQ(parent.createStream(name, kCreate, s), S_OK);
    std::uint32_t written = 0;
    ASSERT_EQ(s->write(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &written), S_OK);
    ASSERT_EQ(written, bytes.size());
}

// Any failure to open gives "<missing>", not just an absent name, while an empty stream gives "".
// A read that fails part way also ends the loop and leaves a shorter string, which the callers'
// comparisons then catch.
std::string getStream(Storage& parent, std::u16string_view name) {
    StreamPtr s;
    if (parent.openStream(name, STGM_READ | STGM_SHARE_EXCLUSIVE, s) != S_OK)
        return "<missing>";
    std::string out;
    char buf[70000];
    std::uint32_t got = 0;
    // A read at the end returns S_OK with got = 0, so without the test of the count the loop would
    // never end.
    while (s->read(buf, sizeof buf, &got) == S_OK && got > 0)
        out.append(buf, got);
    return out;
}

// A small document: streams around the mini-stream cutoff, a nested storage with a CLSID and
// state bits, and an empty stream.
void makeSample(const std::filesystem::path& path) {
    StoragePtr root, sub;
    ASSERT_EQ(createStorage(wide(path), kCreate, root), S_OK);
    putStream(*root, u"WordDocument", pattern(5000, 1));
    // One byte under the 4096-byte cutoff, so this stream belongs in the mini stream; Data below,
    // at exactly 4096, belongs in ordinary sectors.
    putStream(*root, u"\u0001CompObj", pattern(4095, 2));
    putStream(*root, u"Data", pattern(4096, 3));
    putStream(*root, u"Empty", "");
    ASSERT_EQ(root->createStorage(u"ObjectPool", kCreate, sub), S_OK);
    StoragePtr obj;
    ASSERT_EQ(sub->createStorage(u"_12", kCreate, obj), S_OK);
    ASSERT_EQ(obj->setClass(guidFromString("{00020906-0000-0000-C000-000000000046}")), S_OK);
    ASSERT_EQ(obj->setStateBits(0x5, 0xFF), S_OK);
    // The length is given because the bytes hold zeros; without it the string would end after
    // 0x40.
    putStream(*obj, u"\u0003ObjInfo", std::string("\x40\x00\x03\x00", 4));
    ASSERT_EQ(root->setClass(guidFromString("{64818D10-4F9B-11CF-86EA-00AA00B929E8}")), S_OK);
    ASSERT_EQ(root->commit(), S_OK);
}

TEST(CompoundFile, WrittenFileReadsBackThroughTheLayerAndOlefile) {
    trmtest::TempDir dir;
    auto path = dir / "sample.doc";
    makeSample(path);

    StoragePtr root, pool, obj;
    ASSERT_EQ(openStorage(wide(path), kRead, root), S_OK);
    EXPECT_EQ(getStream(*root, u"WordDocument"), pattern(5000, 1));
    EXPECT_EQ(getStream(*root, u"\u0001compobj"), pattern(4095, 2)); // names ignore case
    EXPECT_EQ(getStream(*root, u"Data"), pattern(4096, 3));
    EXPECT_EQ(getStream(*root, u"Empty"), "");
    ASSERT_EQ(root->openStorage(u"ObjectPool", STGM_READ | STGM_SHARE_EXCLUSIVE, pool), S_OK);
    ASSERT_EQ(pool->openStorage(u"_12", STGM_READ | STGM_SHARE_EXCLUSIVE, obj), S_OK);
    StatInfo info;
    ASSERT_EQ(obj->stat(info), S_OK);
    EXPECT_EQ(info.clsid, guidFromString("{00020906-0000-0000-C000-000000000046}"));
    EXPECT_EQ(info.stateBits, 5u);

    // Enumeration follows the file's order: shorter names first.
    std::unique_ptr<ElementEnumerator> list;
    // The names have 4, 5, 8, 10 and 12 characters, the control character before CompObj counting
    // as one. This is not the order in which makeSample created them.
    ASSERT_EQ(root->enumElements(list), S_OK);
    std::vector<std::u16string> names;
    while (list->next(info) == S_OK)
        names.push_back(info.name);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Data", u"Empty", u"\u0001CompObj", u"ObjectPool", u"WordDocument"}));

    // olefile reads the file independently, so a mistake shared by the layer's writer and reader
    // would still show. Its listdir names streams and not storages by default, which is why
    // ObjectPool appears just as part of a path.
    auto check = trmtest::run({trmtest::python(), "-c",
                               "import olefile,sys\n"
                               "o=olefile.OleFileIO(sys.argv[1])\n"
                               "print(o.root.clsid, o.getclsid('ObjectPool/_12'), len(o.openstream('WordDocument').read()),"
                               " o.openstream('ObjectPool/_12/\\x03ObjInfo').read().hex(), sorted('/'.join(e) for e in o.listdir()))",
                               path.string()});
    EXPECT_EQ(check.output, "64818D10-4F9B-11CF-86EA-00AA00B929E8 00020906-0000-0000-C000-000000000046 5000 "
                            "40000300 ['\\x01CompObj', 'Data', 'Empty', 'ObjectPool/_12/\\x03ObjInfo', 'WordDocument']\n");
}

TEST(CompoundFile, PositionedWritesSeekAndSize) {
    trmtest::TempDir dir;
    auto path = dir / "s.bin";
    StoragePtr root;
    ASSERT_EQ(createStorage(wide(path), kCreate, root), S_OK);
    StreamPtr s;
    ASSERT_EQ(root->createStream(u"S", kCreate, s), S_OK);
    std::uint64_t pos = 0;
    ASSERT_EQ(s->seek(10, 0, &pos), S_OK);
    ASSERT_EQ(s->write("abc", 3, nullptr), S_OK); // the gap reads as zeros
    ASSERT_EQ(s->seek(0, 0, &pos), S_OK);
    ASSERT_EQ(s->write("X", 1, nullptr), S_OK);
    // The position is 1 after writing X, so going back 5 would land at -4, and the seek is
    // refused.
    EXPECT_EQ(s->seek(-5, 1, &pos), STG_E_INVALIDFUNCTION);
    // Origin 2 counts from the end: the gap of 10 and the 3 bytes make 13, so -1 gives 12, where
    // the c is.
    ASSERT_EQ(s->seek(-1, 2, &pos), S_OK);
    EXPECT_EQ(pos, 12u);
    char c = 0;
    std::uint32_t got = 0;
    ASSERT_EQ(s->read(&c, 1, &got), S_OK);
    EXPECT_EQ(c, 'c');
    ASSERT_EQ(s->read(&c, 1, &got), S_OK); // at the end: S_OK with nothing
    EXPECT_EQ(got, 0u);
    s.reset();
    EXPECT_EQ(getStream(*root, u"S"), std::string("X\0\0\0\0\0\0\0\0\0abc", 13));

    // A stream past the memory limit moves to a temporary file and still round-trips.
    std::string big = pattern(detail::BufferContent::kMemoryLimit + 1000, 7);
    putStream(*root, u"Big", big);
    ASSERT_EQ(root->commit(), S_OK);
    root.reset();
    ASSERT_EQ(openStorage(wide(path), kRead, root), S_OK);
    EXPECT_EQ(getStream(*root, u"Big"), big);
}


using detail::le32;
using detail::put32;

// Patches our own sample file to show one kind of damage each; the reader must refuse the file
// or the one stream, never crash or loop.
TEST(CompoundFile, DamagedStructuresAreRefused) {
    trmtest::TempDir dir;
    auto good = dir / "good.doc";
    makeSample(good);
    const std::string base = trmtest::readFile(good);
    auto u8 = [](const std::string& s, std::size_t at) { return reinterpret_cast<const std::uint8_t*>(s.data()) + at; };
    auto sector = [&](std::uint32_t n) { return (static_cast<std::size_t>(n) + 1) * 512; };
    // The header fills the first 512 bytes, so sector n starts at (n + 1) * 512. The header names
    // the first directory sector at 0x30 and the first FAT sector at 0x4C.
    const std::size_t dir0 = sector(le32(u8(base, 0x30)));
    const std::size_t fat0 = sector(le32(u8(base, 0x4C)));
    // Directory ids: 0 root, then Data, Empty, \1CompObj, ObjectPool, WordDocument, _12, \3ObjInfo.
    auto entry = [&](int id, int field) { return dir0 + 128 * id + field; };
    auto set32 = [](std::string& s, std::size_t at, std::uint32_t v) { put32(reinterpret_cast<std::uint8_t*>(&s[at]), v); };
    // Entries are 128 bytes, four to a sector, so entry 5 lies in the second directory sector,
    // with its field 0x74 at dir0 + 640 + 116. This holds as long as the writer puts the
    // directory's sectors side by side.
    const std::uint32_t wordStart = le32(u8(base, entry(5, 0x74)));

    // A case refused on open leaves stream and streamResult unused. Field offsets in a directory
    // entry are 0x48 right sibling, 0x4C child, 0x74 first sector and 0x78 size. In the looping
    // stream, WordDocument needs ten sectors for its 5000 bytes, but the second sector's FAT link
    // leads back to the first, so following links alone would never end. Mini sector 5000 would
    // start at byte 320000, while the sample's 4095 and 4 small bytes need just 65 mini sectors of
    // 64 bytes.
    struct Case {
        const char* what;
        std::function<void(std::string&)> patch;
        HRESULT open;
        std::u16string stream;
        HRESULT streamResult;
    } cases[] = {
        {"no signature", [](std::string& s) { s[0] = 'P'; }, STG_E_FILEALREADYEXISTS, u"", S_OK},
        {"header cut short", [](std::string& s) { s.resize(100); }, STG_E_INVALIDHEADER, u"", S_OK},
        {"unknown sector size", [&](std::string& s) { s[0x1E] = 10; }, STG_E_INVALIDHEADER, u"", S_OK},
        {"more FAT sectors than the file has", [&](std::string& s) { set32(s, 0x2C, 1000000); }, STG_E_DOCFILECORRUPT, u"", S_OK},
        {"FAT sector past the end", [&](std::string& s) { set32(s, 0x4C, 0xFFFF); }, STG_E_DOCFILECORRUPT, u"", S_OK},
        {"directory chain loops", [&](std::string& s) { set32(s, fat0 + 4 * le32(u8(base, 0x30)), le32(u8(base, 0x30))); },
         STG_E_DOCFILECORRUPT, u"", S_OK},
        {"sibling link to itself", [&](std::string& s) { set32(s, entry(1, 0x48), 1); }, STG_E_DOCFILECORRUPT, u"", S_OK},
        {"child link past the directory", [&](std::string& s) { set32(s, entry(0, 0x4C), 1000); }, STG_E_DOCFILECORRUPT, u"", S_OK},
        {"stream chain loops", [&](std::string& s) { set32(s, fat0 + 4 * (wordStart + 1), wordStart); }, S_OK, u"WordDocument",
         STG_E_DOCFILECORRUPT},
        {"stream larger than the file", [&](std::string& s) { set32(s, entry(5, 0x78), 0x7FFFFFFF); }, S_OK, u"WordDocument",
         STG_E_DOCFILECORRUPT},
        {"mini stream sector past the mini stream", [&](std::string& s) { set32(s, entry(3, 0x74), 5000); }, S_OK,
         u"\u0001CompObj", STG_E_DOCFILECORRUPT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case patches a fresh copy, so damage does not add up from one case to the next.
        std::string bytes = base;
        c.patch(bytes);
        auto path = dir / "bad.doc";
        trmtest::writeFile(path, bytes);
        StoragePtr root;
        ASSERT_EQ(openStorage(wide(path), kRead, root), c.open);
        if (c.open != S_OK)
            continue;
        StreamPtr s;
        EXPECT_EQ(root->openStream(c.stream, STGM_READ | STGM_SHARE_EXCLUSIVE, s), c.streamResult);
        EXPECT_EQ(getStream(*root, u"Data"), pattern(4096, 3)); // the rest of the file still reads
        // A copy of the damaged element fails instead of writing wrong bytes.
        StoragePtr out;
        ASSERT_EQ(createStorage(wide(dir / "out.doc"), kCreate, out), S_OK);
        EXPECT_EQ(root->moveElementTo(c.stream, *out, c.stream, true), c.streamResult);
    }
}

TEST(CompoundFile, StoragesNestedTooDeeplyAreRefused) {
    trmtest::TempDir dir;
    auto path = dir / "deep.doc";
    {
        StoragePtr at;
        ASSERT_EQ(createStorage(wide(path), kCreate, at), S_OK);
        StoragePtr root = at;
        for (int i = 0; i < 70; ++i) {
            StoragePtr next;
            ASSERT_EQ(at->createStorage(u"S", kCreate, next), S_OK);
            at = next;
        }
        ASSERT_EQ(root->commit(), S_OK);
    }
    // The block above has released the exclusive handles, so the refusal comes from the depth and
    // not from sharing. Creating and committing 70 levels succeeds; the limit applies on opening.
    StoragePtr root;
    EXPECT_EQ(openStorage(wide(path), kRead, root), STG_E_DOCFILECORRUPT);
}

// A version 4 file (4096-byte sectors) built by hand: a stream in sectors and one in the mini
// stream.
TEST(CompoundFile, ReadsFilesWith4096ByteSectors) {
    // The header block and six sectors: 0 FAT, 1 directory, 2 and 3 Big, 4 mini FAT, 5 mini
    // stream. The header takes a whole 4096-byte block here, so sector n starts at 4096 * (n + 1).
    std::string f(4096 * 7, '\0');
    auto at = [&](std::size_t o) { return reinterpret_cast<std::uint8_t*>(&f[o]); };
    std::memcpy(at(0), detail::kSignature, 8);
    detail::put16(at(0x18), 0x3E);
    detail::put16(at(0x1A), 4);
    detail::put16(at(0x1C), 0xFFFE);
    // Sizes are given as powers of two: 12 means sectors of 4096 bytes, and the 6 below means mini
    // sectors of 64.
    detail::put16(at(0x1E), 12);
    detail::put16(at(0x20), 6);
    put32(at(0x28), 1);  // directory sectors
    put32(at(0x2C), 1);  // FAT sectors
    put32(at(0x30), 1);  // first directory sector
    put32(at(0x38), 4096);
    put32(at(0x3C), 4);  // first mini FAT sector
    put32(at(0x40), 1);
    put32(at(0x44), detail::ENDOFCHAIN);
    // The first of the header's 109 FAT locations names sector 0; the other 108 must be marked
    // free, as a zero would name sector 0 again.
    put32(at(0x4C), 0);
    for (int i = 1; i < 109; ++i)
        put32(at(0x4C + 4 * i), detail::FREESECT);
    auto sec = [](int n) { return 4096 * (n + 1); };
    // Entry n holds the sector that follows n: Big runs 2, 3, end, while the directory, mini FAT
    // and mini stream take one sector each. The FAT marks its own sector with FATSECT.
    const std::uint32_t fat[] = {detail::FATSECT, detail::ENDOFCHAIN, 3, detail::ENDOFCHAIN, detail::ENDOFCHAIN, detail::ENDOFCHAIN};
    for (int i = 0; i < 1024; ++i)
        put32(at(sec(0) + 4 * i), i < 6 ? fat[i] : detail::FREESECT);
    auto dirEntry = [&](int id, std::u16string name, int type, std::uint32_t left, std::uint32_t right, std::uint32_t child,
                        std::uint32_t start, std::uint64_t size) {
        std::size_t e = sec(1) + 128 * id;
        for (std::size_t i = 0; i < name.size(); ++i)
            detail::put16(at(e + 2 * i), name[i]);
        detail::put16(at(e + 0x40), static_cast<std::uint16_t>(2 * (name.size() + 1)));
        f[e + 0x42] = static_cast<char>(type);
        put32(at(e + 0x44), left);
        put32(at(e + 0x48), right);
        put32(at(e + 0x4C), child);
        put32(at(e + 0x74), start);
        detail::put64(at(e + 0x78), size);
    };
    // The root's start and size describe the mini stream: sector 5, 128 bytes, which is two mini
    // sectors. Its child is Big, whose right sibling is Small, the longer name.
    dirEntry(0, u"Root Entry", 5, detail::NOSTREAM, detail::NOSTREAM, 1, 5, 128);
    dirEntry(1, u"Big", 2, detail::NOSTREAM, 2, detail::NOSTREAM, 2, 5000);
    dirEntry(2, u"Small", 2, detail::NOSTREAM, detail::NOSTREAM, detail::NOSTREAM, 0, 100);
    for (int id = 3; id < 32; ++id)
        dirEntry(id, u"", 0, detail::NOSTREAM, detail::NOSTREAM, detail::NOSTREAM, 0, 0);
    // Small needs two mini sectors for its 100 bytes: 0 links to 1, and 1 ends the chain.
    put32(at(sec(4)), 1);
    put32(at(sec(4) + 4), detail::ENDOFCHAIN);
    for (int i = 2; i < 1024; ++i)
        put32(at(sec(4) + 4 * i), detail::FREESECT);
    std::string big = pattern(5000, 9), small = pattern(100, 4);
    // Sectors 2 and 3 are adjacent, so one copy fills both: 4096 bytes, then the remaining 904.
    std::memcpy(at(sec(2)), big.data(), big.size());
    std::memcpy(at(sec(5)), small.data(), small.size());

    trmtest::TempDir dir;
    trmtest::writeFile(dir / "v4.bin", f);
    StoragePtr root;
    ASSERT_EQ(openStorage(wide(dir / "v4.bin"), kRead, root), S_OK);
    EXPECT_EQ(getStream(*root, u"Big"), big);
    EXPECT_EQ(getStream(*root, u"Small"), small);
}

TEST(CompoundFile, ShareModesHoldBetweenOpens) {
    trmtest::TempDir dir;
    auto path = dir / "shared.doc";
    makeSample(path);
    const std::string before = trmtest::readFile(path);
    struct Case {
        const char* what;
        std::uint32_t first;
        bool secondCreates;
        std::uint32_t second;
        HRESULT expected;
    } cases[] = {
        {"two readers", kRead, false, kRead, S_OK},
        {"writer while read", kRead, false, kReadWrite, STG_E_SHAREVIOLATION},
        {"create over a file being read", kRead, true, kCreate, STG_E_SHAREVIOLATION},
        {"reader while written", kReadWrite, false, kRead, STG_E_SHAREVIOLATION},
        {"reader that allows writers, while read with writers denied", kRead, false, STGM_READ | STGM_SHARE_DENY_NONE, S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoragePtr first, second;
        ASSERT_EQ(openStorage(wide(path), c.first, first), S_OK);
        HRESULT hr = c.secondCreates ? createStorage(wide(path), c.second, second) : openStorage(wide(path), c.second, second);
        EXPECT_EQ(hr, c.expected);
    }
    // None of the opens, above all the refused create, may have emptied or changed the file.
    EXPECT_EQ(trmtest::readFile(path), before);

    // Another process is held off the same way.
    StoragePtr held;
    ASSERT_EQ(openStorage(wide(path), kRead, held), S_OK);
    pid_t child = fork();
    // The child leaves through _exit, which runs no destructors or exit handlers, so the parent's
    // temporary folder stays and the child does not go on with the test run. Its exit status
    // carries the result: 0 when the open was refused as expected.
    if (child == 0) {
        StoragePtr other;
        _exit(openStorage(wide(path), kReadWrite, other) == STG_E_SHAREVIOLATION ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    held.reset();
    StoragePtr writer;
    EXPECT_EQ(openStorage(wide(path), kReadWrite, writer), S_OK); // the lock went with the last handle
}

TEST(CompoundFile, ReadWriteOpenCommitsChangesAndKeepsTheRest) {
    trmtest::TempDir dir;
    auto path = dir / "rw.doc";
    makeSample(path);
    {
        StoragePtr root;
        ASSERT_EQ(openStorage(wide(path), kReadWrite, root), S_OK);
        StreamPtr data;
        ASSERT_EQ(root->openStream(u"Data", STGM_READWRITE | STGM_SHARE_EXCLUSIVE, data), S_OK);
        ASSERT_EQ(data->seek(100, 0, nullptr), S_OK);
        ASSERT_EQ(data->write("ZZ", 2, nullptr), S_OK);
        putStream(*root, u"New", "fresh");
        ASSERT_EQ(root->destroyElement(u"Empty"), S_OK);
        // The stream handle data is still open here, so the commit must take in what was written
        // through it.
        ASSERT_EQ(root->commit(STGC_CONSOLIDATE), S_OK);
        EXPECT_EQ(getStream(*root, u"WordDocument"), pattern(5000, 1)); // still readable after the commit
    }
    StoragePtr root;
    ASSERT_EQ(openStorage(wide(path), kRead, root), S_OK);
    std::string expected = pattern(4096, 3);
    expected.replace(100, 2, "ZZ");
    EXPECT_EQ(getStream(*root, u"Data"), expected);
    EXPECT_EQ(getStream(*root, u"New"), "fresh");
    EXPECT_EQ(getStream(*root, u"Empty"), "<missing>");
    EXPECT_EQ(getStream(*root, u"WordDocument"), pattern(5000, 1));
    StreamPtr s;
    EXPECT_EQ(root->openStream(u"Data", STGM_READWRITE | STGM_SHARE_EXCLUSIVE, s), STG_E_ACCESSDENIED);
}

TEST(CompoundFile, CommitReportsAFullDisk) {
    trmtest::TempDir dir;
    StoragePtr root;
    ASSERT_EQ(createStorage(wide(dir / "full.doc"), kCreate, root), S_OK);
    putStream(*root, u"S", pattern(20000, 5));
    // One write fails, the default count. Faults are process-wide, so the next check is an EXPECT:
    // a failing ASSERT would leave the test before clearFaults.
    os::injectFault(os::FaultPoint::Write, ENOSPC);
    EXPECT_EQ(root->commit(), STG_E_MEDIUMFULL);
    os::clearFaults();
    // The failed commit must not lose the pending changes: the same root can be committed again
    // once writes succeed.
    EXPECT_EQ(root->commit(), S_OK);
}

TEST(CompoundFile, CopiesKeepClassesAndMergeStorages) {
    trmtest::TempDir dir;
    makeSample(dir / "a.doc");
    StoragePtr in, out, pool;
    ASSERT_EQ(openStorage(wide(dir / "a.doc"), kRead, in), S_OK);
    ASSERT_EQ(createStorage(wide(dir / "b.doc"), kCreate, out), S_OK);
    // ObjectPool exists in the target before the copy, so copyTo has to merge: Mine stays and _12
    // comes in beside it.
    ASSERT_EQ(out->createStorage(u"ObjectPool", kCreate, pool), S_OK);
    putStream(*pool, u"Mine", "kept");
    EXPECT_EQ(in->copyTo(*out), S_OK);
    EXPECT_EQ(in->moveElementTo(u"Nothing", *out, u"Nothing", true), STG_E_FILENOTFOUND);
    // The last argument, true, asks for a copy rather than a move, so a read-only source will do.
    EXPECT_EQ(in->moveElementTo(u"Data", *out, u"Copy", true), S_OK);
    EXPECT_EQ(in->copyTo(*in), STG_E_ACCESSDENIED); // the source is read-only
    ASSERT_EQ(out->commit(), S_OK);
    out.reset();
    pool.reset();

    StoragePtr b, obj;
    ASSERT_EQ(openStorage(wide(dir / "b.doc"), kRead, b), S_OK);
    StatInfo info;
    ASSERT_EQ(b->stat(info), S_OK);
    EXPECT_EQ(info.clsid, guidFromString("{64818D10-4F9B-11CF-86EA-00AA00B929E8}"));
    ASSERT_EQ(b->openStorage(u"ObjectPool", STGM_READ | STGM_SHARE_EXCLUSIVE, pool), S_OK);
    EXPECT_EQ(getStream(*pool, u"Mine"), "kept");
    ASSERT_EQ(pool->openStorage(u"_12", STGM_READ | STGM_SHARE_EXCLUSIVE, obj), S_OK);
    ASSERT_EQ(obj->stat(info), S_OK);
    EXPECT_EQ(info.stateBits, 5u);
    EXPECT_EQ(getStream(*b, u"Copy"), pattern(4096, 3));
}

} // namespace
