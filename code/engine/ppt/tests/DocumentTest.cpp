// The PowerPoint record structure on hand-made presentations: edit chains, persist directories,
// Current User, and the written stream.
#include <gtest/gtest.h>

#include "OleTestFiles.h"
#include "PresentationBytes.h"
#include "RoundTrip.h"
#include "engine/errors/Exception.h"
#include "engine/ole/OLEStreamOutputStream.h"
#include "engine/records/LittleEndian.h"

using namespace ppttest;

namespace {

namespace fs = std::filesystem;

// Builds compound files from byte strings and checks what Document, CurrentUser and
// PersistDirectory make of them. Good files go through a rewrite and are compared by objectsOf,
// which lists the edits and objects, and in places byte for byte against the expected stream.
// Damaged ones go through detailOf, which turns the outcome of a load into text. Offsets in the
// tests follow from the 8-byte record header, so a documentContainer without extras is 56 bytes
// and kSlide 40.
class DocumentTest : public ::testing::Test {
protected:
    fs::path make(const Presentation& p, const std::string& user = {}) {
        const fs::path path = dir / ("p" + std::to_string(++count) + ".ppt");
        oletest::makeFile(path,
                          {{"Current User", user.empty() ? currentUser(p.currentEdit, "Ann", true) : user},
                           {"PowerPoint Document", p.stream},
                           {"Pictures", "picture bytes"}});
        return path;
    }
    // Takes the edit offset from Current User first, then gives one text for three outcomes:
    // loaded, records that are not a document (load returns false), or an exception, told by its
    // detail if it has one and by its text if not.
    std::string detailOf(const Presentation& p) {
        const fs::path path = make(p);
        try {
            OLEStorage storage;
            storage.open(wide(path));
            CurrentUser user(storage);
            Document document(storage);
            return document.load(user.offsetToCurrentEdit()) ? "loaded" : "not a presentation";
        } catch (const Exception& e) {
            std::string out;
            for (char16_t c : e.getDetail() ? e.getDetail()->getDescription() : e.getText())
                out += static_cast<char>(c);
            return out;
        }
    }
    trmtest::TempDir dir;
    int count = 0;
};

const std::string kSlide = container(0x03EE, {atom(0x03EF, std::string(24, 's'))});

TEST_F(DocumentTest, SavedOnceIsRewrittenWithOneDirectoryAndEdit) {
    const Presentation p =
        save({{{1, documentContainer()}, {2, kSlide}, {3, atom(0x1011, u32le(4) + "ole!", 1)}}});
    const fs::path in = make(p), out = dir / "out.ppt";
    ASSERT_TRUE(rewrite(in, out));
    const std::string before = objectsOf(in), after = objectsOf(out);
    EXPECT_EQ(before.substr(0, 8), "edits 1\n");
    EXPECT_EQ(after, before);

    // Objects from 0 in id order, then the directory, then the edit; nothing else.
    const std::string stream = oletest::readStream(out, u"PowerPoint Document");
    const std::string objects = documentContainer() + kSlide + atom(0x1011, u32le(4) + "ole!", 1);
    EXPECT_EQ(stream.substr(0, objects.size()), objects);
    // 56 + 40 + 16 = 112: the directory follows the last object directly. It takes 24 bytes
    // (header 8, group header 4, three offsets of 4), so the edit lies at 136.
    const auto dirAt = static_cast<std::uint32_t>(objects.size());
    EXPECT_EQ(stream.substr(dirAt),
              directory({{1,
                          {0, static_cast<std::uint32_t>(documentContainer().size()),
                           static_cast<std::uint32_t>(documentContainer().size() + kSlide.size())}}}) +
                  userEdit(0, dirAt, 3));
    const std::string user = oletest::readStream(out, u"Current User");
    // The edit offset comes after the record header (8), a size (4) and the token (4), hence byte
    // 16.
    EXPECT_EQ(le::u32(reinterpret_cast<const std::uint8_t*>(user.data()) + 16), dirAt + 24);
    EXPECT_EQ(oletest::readStream(out, u"Pictures"), "picture bytes");
}

TEST_F(DocumentTest, IncrementalSavesKeepTheNewestVersionOnly) {
    const std::string slideV2 = container(0x03EE, {atom(0x03EF, std::string(24, 't'))});
    const std::string slideV3 = container(0x03EE, {atom(0x03EF, std::string(24, 'u')), atom(0x0FBA, "xy")});
    // Ids 1 and 2 are newest in the third edit and id 3 exists only in the first, so the reader
    // has to walk the whole chain back and keep the first version it meets of each id.
    const Presentation p = save({{{1, documentContainer()}, {2, kSlide}, {3, kSlide}},
                                 {{2, slideV2}},
                                 {{2, slideV3}, {1, documentContainer(atom(0x03F0, "new"))}}});
    const fs::path in = make(p), out = dir / "out.ppt";
    ASSERT_TRUE(rewrite(in, out));
    const std::string before = objectsOf(in), after = objectsOf(out);
    EXPECT_EQ(before.substr(0, 8), "edits 3\n");
    EXPECT_EQ(after.substr(0, 8), "edits 1\n");
    EXPECT_EQ(after.substr(8), before.substr(8));
    const std::string stream = oletest::readStream(out, u"PowerPoint Document");
    EXPECT_LT(stream.size(), p.stream.size());
    EXPECT_EQ(stream.find(std::string(24, 't')), std::string::npos);
}

TEST_F(DocumentTest, IdsNamingOneObjectShareItsOneCopy) {
    // Ids 2 and 3 name one slide, as LibreOffice writes some.
    Presentation p;
    p.stream = documentContainer() + kSlide;
    const auto slideAt = static_cast<std::uint32_t>(documentContainer().size());
    const auto dirAt = static_cast<std::uint32_t>(p.stream.size());
    p.stream += directory({{1, {0}}, {2, {slideAt, slideAt}}});
    p.currentEdit = static_cast<std::uint32_t>(p.stream.size());
    p.stream += userEdit(0, dirAt, 3);
    const fs::path in = make(p), out = dir / "out.ppt";
    ASSERT_TRUE(rewrite(in, out));
    // The two source groups, ids 1 and 2-3, come out as one run of three; the shared offset 56 is
    // given twice while the slide's bytes appear once.
    EXPECT_EQ(oletest::readStream(out, u"PowerPoint Document"),
              documentContainer() + kSlide + directory({{1, {0, slideAt, slideAt}}}) + userEdit(0, dirAt, 3));
    EXPECT_EQ(objectsOf(out), objectsOf(in));
}

TEST_F(DocumentTest, GroupsOfTheWrittenDirectory) {
    // Ids 1-5 and 8-9, the directory given with an empty group first.
    Presentation p;
    std::vector<std::uint32_t> offsets;
    for (std::uint32_t id : {1, 2, 3, 4, 5, 8, 9}) {
        offsets.push_back(static_cast<std::uint32_t>(p.stream.size()));
        p.stream += id == 1 ? documentContainer() : atom(0x0FBA, std::string(id, 'x'));
    }
    const auto dirAt = static_cast<std::uint32_t>(p.stream.size());
    // The empty group is a header with count 0 and no offsets; the reader has to step over its 4
    // bytes and go on.
    std::string dir = directory({{7, {}},
                                 {1, {offsets[0], offsets[1], offsets[2], offsets[3], offsets[4]}},
                                 {8, {offsets[5], offsets[6]}}});
    p.stream += dir;
    p.currentEdit = static_cast<std::uint32_t>(p.stream.size());
    p.stream += userEdit(0, dirAt, 9);
    const fs::path in = make(p), out = this->dir / "out.ppt";
    ASSERT_TRUE(rewrite(in, out));
    const std::string stream = oletest::readStream(out, u"PowerPoint Document");
    const std::uint32_t objects = dirAt;
    EXPECT_EQ(le::u32(reinterpret_cast<const std::uint8_t*>(stream.data()) + objects + 8), 1u | 5u << 20);
    EXPECT_EQ(le::u32(reinterpret_cast<const std::uint8_t*>(stream.data()) + objects + 12),
              0u); // the first offset
    // The first group takes 4 + 5 * 4 = 24 bytes after the 8-byte record header, which puts the
    // second at 32. The empty group is not written.
    EXPECT_EQ(le::u32(reinterpret_cast<const std::uint8_t*>(stream.data()) + objects + 32), 8u | 2u << 20);
    EXPECT_EQ(objectsOf(out).substr(8), objectsOf(in).substr(8));
}

TEST_F(DocumentTest, LongRunsOfIdsAreSplitIntoGroups) {
    PersistDirectory d;
    for (std::uint32_t id = 1; id <= 5000; ++id)
        d.add(id, id);
    // The count has the upper 12 bits of a group header, at most 4095, and the first id the lower
    // 20: 5000 ids give 1-4095 and 4096-5000, the latter 905 long.
    ASSERT_EQ(d.groupCount(), 2u);
    EXPECT_EQ(d.groupHeader(1), 1u | 4095u << 20);
    EXPECT_EQ(d.groupHeader(2), 4096u | 905u << 20);
    d.add(3, 99); // a newer version was read first: kept
    EXPECT_EQ(d.find(3)->offset, 3u);
    // An id that is present gives -1, one already gone 0. The gap leaves runs 1-3 and 5-5000, and
    // the second, 4996 ids, still needs two groups, so there are three.
    EXPECT_EQ(d.remove(4), -1);
    EXPECT_EQ(d.remove(4), 0);
    EXPECT_EQ(d.groupCount(), 3u);
}

TEST_F(DocumentTest, DamagedChainsAndDirectories) {
    const std::string doc = documentContainer();
    Presentation loop = save({{{1, doc}}});
    // Byte 16 of the edit record, counting its 8-byte header, is the offset of the edit before it,
    // and byte 20 that of its directory.
    loop.stream.replace(loop.currentEdit + 16, 4, u32le(loop.currentEdit)); // offsetLastEdit -> itself
    Presentation empty;
    empty.stream = doc + directory({});
    empty.currentEdit = static_cast<std::uint32_t>(empty.stream.size());
    empty.stream += userEdit(0, static_cast<std::uint32_t>(doc.size()), 1);
    Presentation idZero = save({{{0, doc}}});
    Presentation noEdit = save({{{1, doc}}});
    noEdit.currentEdit = 0;
    Presentation notAnEdit = save({{{1, doc}}});
    notAnEdit.currentEdit = 0;
    notAnEdit.currentEdit = 8; // inside the Document container
    Presentation badDirectory = save({{{1, doc}}});
    badDirectory.stream.replace(badDirectory.currentEdit + 20, 4, u32le(0));
    Presentation offsetsPastDirectory = save({{{1, doc}}});
    // The group header claims two offsets where the directory's body has room for one.
    offsetsPastDirectory.stream.replace(doc.size() + 8, 4, u32le(1 | 2u << 20));
    // Object 1 has to be the Document container; one found under id 2 does not count. This is told
    // by load's result, not by an exception.
    Presentation notDocument = save({{{1, kSlide}, {2, doc}}});
    // The container claims 8 bytes but its child takes 12, so the child ends 4 bytes beyond its
    // parent.
    Presentation overrun = save({{{1, header(0xF, 0, 0x03E8, 8) + atom(0x03E9, "abcd")}}});
    Presentation objectPastEnd = save({{{1, doc}}});
    // The value stays positive as a signed 32-bit offset, and the failure comes from reading the
    // stream, as the expected text shows.
    objectPastEnd.stream.replace(doc.size() + 12, 4, u32le(0x7FFFFFF0));
    // Lengths past the end of the stream, which the writer would copy or size its output by.
    Presentation atomPastStream = save({{{1, doc}, {2, header(0, 0, 0x0FBA, 0xFFFFFFF0)}}});
    Presentation lastChildPastStream = save({{{1, container(0x03E8, {doc.substr(8), header(0, 0, 0x0FBA, 0xF0000000)})}}});
    // The parent's length is raised to match its last child (48 + 8 + 0xF0000000), so the two
    // agree and only a comparison with the stream's end can refuse them.
    lastChildPastStream.stream.replace(4, 4, u32le(static_cast<std::uint32_t>(doc.size() + 0xF0000000u)));
    // A container and each of its thousand atoms named as objects: the atoms would be written twice.
    Presentation nested;
    // The 8000 zero bytes read as a thousand records with no body. Ids 2 to 1002 name the
    // container and then each of them, 1001 offsets 8 bytes apart.
    nested.stream = doc + container(0x03EE, {std::string(8000, '\0')});
    std::vector<std::uint32_t> inside;
    for (std::uint32_t at = static_cast<std::uint32_t>(doc.size()); at < nested.stream.size(); at += 8)
        inside.push_back(at);
    const auto directoryAt = static_cast<std::uint32_t>(nested.stream.size());
    nested.stream += directory({{1, {0}}, {2, inside}});
    nested.currentEdit = static_cast<std::uint32_t>(nested.stream.size());
    nested.stream += userEdit(0, directoryAt, 1002);

    EXPECT_EQ(detailOf(loop), "Loop detected in Persistent Directory");
    EXPECT_EQ(detailOf(empty), "Error reading Persistent Directory");
    EXPECT_EQ(detailOf(idZero), "Error reading Persistent Directory");
    EXPECT_EQ(detailOf(noEdit), "Error reading User Edit Atom");
    EXPECT_EQ(detailOf(notAnEdit), "Error reading User Edit Atom");
    EXPECT_EQ(detailOf(badDirectory), "Error reading Persistent Directory");
    EXPECT_EQ(detailOf(offsetsPastDirectory), "Error reading Persistent Directory");
    EXPECT_EQ(detailOf(notDocument), "not a presentation");
    EXPECT_EQ(detailOf(overrun), "Record length overrun");
    EXPECT_EQ(detailOf(objectPastEnd), "HRESULT(0) - reading 0 bytes from stream");
    EXPECT_EQ(detailOf(atomPastStream), "Record length overrun");
    EXPECT_EQ(detailOf(lastChildPastStream), "Record length overrun");
    EXPECT_EQ(detailOf(nested), "Persistent objects overlap");
}

TEST_F(DocumentTest, CurrentUserWithoutUnicodeName) {
    const Presentation p = save({{{1, documentContainer()}}});
    const std::string plain = currentUser(p.currentEdit, "Bob", false);
    const fs::path in = make(p, plain), out = dir / "out.ppt";
    ASSERT_TRUE(rewrite(in, out));
    const std::string written = oletest::readStream(out, u"Current User");
    ASSERT_EQ(written.size(), plain.size() + 6);
    EXPECT_EQ(written.substr(0, 8), plain.substr(0, 8)); // the header's length is left as it was
    EXPECT_EQ(written.substr(plain.size()), std::string(6, '\0'));
    // Bytes 16 to 19 hold the edit offset, which the rewrite may change, so the comparison resumes
    // at 20.
    EXPECT_EQ(written.substr(20, plain.size() - 20), plain.substr(20));

    OLEStorage storage;
    storage.open(wide(make(p, currentUser(p.currentEdit, "Bob", true, 0xF3D1C4DF))));
    EXPECT_EQ(CurrentUser(storage).headerToken(), CurrentUser::kEncryptedToken);
    storage.open(wide(make(p, atom(0x0FF7, "nope"))));
    EXPECT_THROW(CurrentUser{storage}, IOException);
}

TEST_F(DocumentTest, RemovingAnObjectKeepsTheDirectoryPointingAtItsRecords) {
    // D = Document { ExObjList (0x0409) { atom, C = ExEmbed (0x0FCC) { atom, ExOleObjAtom } } }
    const std::string embed = container(0x0FCC, {atom(0x0FC3, std::string(24, 'o'))});
    const std::string list = container(0x0409, {atom(0x040A, u32le(1)), embed});
    const Presentation p = save({{{1, documentContainer(list)}, {2, kSlide}}});
    const fs::path in = make(p), out = dir / "out.ppt";
    {
        OLEStorage storage;
        storage.open(wide(in));
        CurrentUser user(storage);
        Document document(storage);
        ASSERT_TRUE(document.load(user.offsetToCurrentEdit()));
        RecordList& records = document.records();
        // Records are numbered in file order, parents before children: 0 Document, 1 its atom, 2
        // the list, 3 its atom, 4 ExEmbed, 5 ExOleObjAtom, 6 the slide.
        ASSERT_EQ(records[4].type(), 0x0FCC);
        const std::uint32_t documentLength = records[0].length(), listLength = records[2].length();
        document.removeContainer(4);
        // Both ancestors lose the 40 bytes of the embed: the list goes from 52 to 12, the Document
        // from 108 to 68.
        EXPECT_EQ(records[2].length(), listLength - embed.size());
        EXPECT_EQ(records[0].length(), documentLength - embed.size());
        // Two records are gone, so the slide moved from index 6 to 4, and the directory entry has
        // to follow.
        EXPECT_EQ(records[document.persistDirectory().find(2)->recordIndex].type(), 0x03EE);
        storage.create(wide(out));
        // Current User is written before the document, so the new edit's offset has to be known
        // before the stream is written.
        user.setOffsetToCurrentEdit(document.newUserEditOffset());
        user.write(storage);
        document.write(storage);
        storage.commit();
    }
    const std::string stream = oletest::readStream(out, u"PowerPoint Document");
    // 56 bytes of Document and atom, 20 of the shortened list, then the 8-byte header of the slide
    // right after.
    EXPECT_EQ(stream.substr(0, documentContainer().size() + 20 + 8),
              documentContainer(container(0x0409, {atom(0x040A, u32le(1))})) + kSlide.substr(0, 8));
    EXPECT_EQ(objectsOf(out).substr(0, 8), "edits 1\n");
}

} // namespace
