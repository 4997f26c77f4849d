// Reading record trees, depths, and changing the list with every enclosing length kept right.
#include <gtest/gtest.h>

#include "RecordBytes.h"
#include "StreamTestUtil.h"
#include "engine/errors/Exception.h"
#include "engine/records/RecordList.h"
#include "engine/streams/MemoryInputStream.h"

using namespace recordtest;

namespace {

// Keeps the bytes beside the stream that reads them, so that a test can work out positions from
// their size.
struct Stream {
    explicit Stream(std::string b)
        : bytes(std::move(b)), in(bytes.data(), static_cast<std::uint32_t>(bytes.size())) {}
    // Declared before in: members are initialised in this order, and in is built from the buffer
    // and the size of bytes.
    std::string bytes;
    MemoryInputStream in;
};

// Turns the outcome of a call into one string to compare: the description of the exception's
// detail when it has one, else the exception's own text. A call that throws nothing gives a marker
// that matches no expected message, so a missing error fails the comparison too.
std::string detailOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return streamtest::utf8(e.getDetail() ? e.getDetail()->getDescription() : e.getText());
    }
    return "<nothing thrown>";
}

// (type, depth, length) of every record.
std::vector<std::tuple<int, int, std::uint32_t>> shape(const RecordList& list) {
    std::vector<std::tuple<int, int, std::uint32_t>> out;
    for (std::size_t i = 0; i < list.size(); ++i)
        out.emplace_back(list[i].type(), list[i].depth(), list[i].length());
    return out;
}

// D(0x10) { A(1) "ab", C(0x20) { E(0x30) { X(2) "xyz" } }, B(3) "" } then a top-level atom T(4).
std::string sample() {
    // Sizes work up from the inside: X takes 8 + 3 = 11 bytes, which is E's length; E takes 19,
    // which is C's length; C takes 27, so D's length is 10 + 27 + 8 = 45. With D's header and T's
    // 12 bytes the whole is 65.
    return container(0x10,
                     {atom(1, "ab"), container(0x20, {container(0x30, {atom(2, "xyz")})}), atom(3, "")}) +
           atom(4, "tttt");
}

TEST(RecordList, ReadsTreesInPreOrderWithDepths) {
    Stream s(sample());
    RecordList list;
    EXPECT_EQ(list.readTree(s.in, 0), 0u);
    // T takes the last 8 + 4 bytes, so its header is at 65 - 12 = 53, right behind D's tree.
    const std::uint32_t atomAt = static_cast<std::uint32_t>(s.bytes.size() - 12);
    EXPECT_EQ(list.readTree(s.in, atomAt), 6u);
    // One call covers one record and what is inside it, so the second top-level record needs its
    // own.
    EXPECT_EQ(list.assignDepths(0, 1), 5u);
    EXPECT_EQ(list.assignDepths(6, 1), 6u);
    using T = std::tuple<int, int, std::uint32_t>;
    EXPECT_EQ(shape(list),
              (std::vector<T>{
                  {0x10, 1, 45}, {1, 2, 2}, {0x20, 2, 19}, {0x30, 3, 11}, {2, 4, 3}, {3, 2, 0}, {4, 1, 4}}));
    // Before X's body come the header of D, all of A, and the headers of C, E and X: 42 bytes.
    EXPECT_EQ(list[4].bodyPosition(), 8u + 10 + 8 + 8 + 8);
    EXPECT_EQ(list.parent(5), 0u); // after a closed sibling container, the parent is still D
    EXPECT_EQ(list.parent(4), 3u);
    EXPECT_EQ(list.parent(0), std::nullopt);
    EXPECT_EQ(list.container(1), 0u);
    EXPECT_EQ(list.container(2), 2u);
    EXPECT_EQ(list.lastOf(2), 4u);
    EXPECT_EQ(list.lastOf(0), 5u);
    EXPECT_EQ(list.indexOf(list[3]), 3u);
}

// Entering the first child would take its 8-byte body for a header that claims 100 more bytes,
// past the end of the stream. Stepping over it leaves three records, with the second child right
// behind the first.
TEST(RecordList, AtomWithContainerVersionIsNotEntered) {
    // Type 0x0428 with version 0xF holds data that merely looks like records.
    Stream s(container(0x10, {atom(0x0428, header(0, 0, 1, 100), 0, 0xF), atom(1, "a")}));
    RecordList list;
    list.readTree(s.in, 0);
    list.assignDepths(0, 1);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_FALSE(list[1].isContainer());
    EXPECT_EQ(list[2].type(), 1);
}

// The nested case passes readTree, because the outer length of 20 holds the inner header and the
// 12-byte atom exactly; assignDepths then finds 12 bytes of children in a length of 4. In the 4
// GiB case the atom ends at 16 + 0xFFFFFFF0 = 0x100000000, which a 32-bit sum would wrap to 0,
// hiding the overrun.
TEST(RecordList, OverrunsAndDamagedTrees) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string error;
    } cases[] = {
        {"last child ends 4 bytes after its top-level container", header(0xF, 0, 0x10, 8) + atom(1, "abcd"),
         "Record length overrun"},
        {"atom body runs past its container", header(0xF, 0, 0x10, 9) + atom(1, "abcd"),
         "Record length overrun"},
        {"nested container overruns its parent",
         header(0xF, 0, 0x10, 20) + header(0xF, 0, 0x20, 4) + atom(1, "abcd"), "Container length overrun"},
        {"header cut off by the end of the stream", header(0xF, 0, 0x10, 16) + atom(1, "a") + "1234567",
         "Error reading record header"},
        {"container past the end of the stream", header(0xF, 0, 0x10, 16) + atom(1, "a"), "Record length overrun"},
        {"atom past the end of the stream", header(0, 0, 1, 100) + "abc", "Record length overrun"},
        {"length past 4 GiB", header(0xF, 0, 0x10, 0xFFFFFFF0u) + header(0, 0, 1, 0xFFFFFFF0u) + "x",
         "Record length overrun"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stream s(c.bytes);
        RecordList list;
        EXPECT_EQ(detailOf([&] {
                      list.readTree(s.in, 0);
                      list.assignDepths(0, 1);
                  }),
                  c.error);
    }

    std::string deep = atom(1, "x");
    // Puts 130 containers around the atom, two more than kMaxDepth.
    for (int i = 0; i < RecordList::kMaxDepth + 2; ++i)
        deep = container(0x10, {deep});
    Stream s(deep);
    RecordList list;
    // Called outside detailOf, so reading has to succeed at this nesting; the limit is applied
    // when depths are assigned.
    list.readTree(s.in, 0);
    EXPECT_EQ(detailOf([&] { list.assignDepths(0, 1); }), "Containers nested too deeply");
}

TEST(RecordList, ChangesKeepEveryEnclosingLengthRight) {
    Stream s(sample());
    RecordList list;
    list.readTree(s.in, 0);
    list.assignDepths(0, 1);

    // An atom into E: E, C and D grow by its 8 + 5 bytes.
    auto fresh = std::make_unique<Record>(0x00050000u, 5, reinterpret_cast<const std::uint8_t*>("hello"));
    // Position 5 lies between X and B, where an atom could end E, C or D; depth 4 makes it a child
    // of E, which is at depth 3.
    list.insert(5, std::move(fresh), 4);
    EXPECT_EQ(list[5].type(), 5);
    EXPECT_EQ(list[3].length(), 24u);
    EXPECT_EQ(list[2].length(), 32u);
    EXPECT_EQ(list[0].length(), 58u);
    EXPECT_EQ(list.parent(5), 3u);

    // Removing C (nested in D) takes E and both atoms with it; D shrinks by C's full size.
    EXPECT_EQ(list.removeContainer(2), 4u);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].length(), 18u);
    EXPECT_EQ(list[2].type(), 3);
    // B stood at 6 before the removal, so its position has to be found anew.
    EXPECT_EQ(list.indexOf(list[2]), 2u);

    list.removeAtom(1, true);
    EXPECT_EQ(list[0].length(), 8u);
    // B moved up to 1 when A went. Without adjust D keeps its 8, so the lengths are left to the
    // caller.
    list.removeAtom(1, false);
    EXPECT_EQ(list[0].length(), 8u);
    EXPECT_EQ(list.size(), 1u);
}

TEST(RecordList, ReplacingSiblingAtomsChangesTheContainersOnce) {
    // A store of three entries becomes two larger ones.
    Stream s(container(
        0x10, {atom(9, "n"), container(0x20, {atom(1, "a"), atom(1, "b"), atom(1, "c")}), atom(9, "m")}));
    RecordList list;
    list.readTree(s.in, 0);
    list.assignDepths(0, 1);
    static const std::uint8_t body[20] = {};
    std::vector<std::unique_ptr<Record>> fresh;
    fresh.push_back(std::make_unique<Record>(0x00070002u, 20, body));
    fresh.push_back(std::make_unique<Record>(0x00070002u, 20, body));
    // The three 9-byte atoms (27) give way to two of 28 bytes (56). Both enclosing containers grow
    // by 29, the outer one from 53 to 82.
    list.replaceAtoms(3, 3, std::move(fresh), 3);
    EXPECT_EQ(list.size(), 6u);
    EXPECT_EQ(list[2].length(), 56u);
    EXPECT_EQ(list[0].length(), 18u + 64u);
    EXPECT_EQ(list.parent(4), 2u);
    EXPECT_EQ(list.parent(5), 0u);
    // Just one record is left from position 5 on, so a count of 2 runs past the end of the list.
    EXPECT_THROW(list.replaceAtoms(5, 2, {}, 2), std::out_of_range);
}

} // namespace
