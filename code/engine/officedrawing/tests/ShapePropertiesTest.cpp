// Shapes of hand-made drawings: property tables, anchors, rotation, group scales, changes and
// their write-back.
#include <gtest/gtest.h>

#include "DrawingBytes.h"
#include "StreamTestUtil.h"
#include "engine/officedrawing/DrawingExceptions.h"
#include "engine/officedrawing/DrawingShapes.h"
#include "engine/officedrawing/GroupScale.h"
#include "engine/officedrawing/ShapeProperties.h"

using namespace drawingtest;
using streamtest::StringOutputStream;

namespace {

// The 1440 by 1440 default size is the rectangle the tests expect when no anchor can be used.
// Without a reader a client anchor cannot be decoded; sx and sy scale displayRect but not anchor.
std::unique_ptr<ShapeProperties> shapeOf(Drawing& d, IClientAnchorReader* reader = nullptr, double sx = 1,
                                         double sy = 1) {
    return std::make_unique<ShapeProperties>(d.in, *d.at(d.find(odraw::kFOPT)), d.at(d.find(odraw::kFSP)),
                                             1440, 1440, sx, sy, reader);
}

std::string written(const RecordList& records, InputStream& source) {
    StringOutputStream out;
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i].write(out, source, true);
    return out.bytes;
}

std::string textOf(const Exception& e) {
    std::string s;
    for (char16_t c : e.getMessage())
        s += static_cast<char>(c);
    return s;
}

// A pib decides the picture even beside a picture fill. A fillBlip counts only when a fillType of
// 3 came before it in the table, and otherwise the index is -1. The blip flag in a stored id does
// not hinder the lookup.
TEST(ShapeProperties, ReadsTheTableAndThePictureItShows) {
    struct Case {
        const char* what;
        std::vector<Prop> props;
        std::int32_t blip;
    } cases[] = {
        {"pib", {{odraw::kPib | odraw::kBlipIdFlag, 3}}, 3},
        {"pib wins over a picture fill", {{odraw::kFillType, 3}, {odraw::kFillBlip, 2}, {odraw::kPib, 5}}, 5},
        {"fillBlip after a picture fillType",
         {{odraw::kFillType, 3}, {odraw::kFillBlip | odraw::kBlipIdFlag, 4}},
         4},
        {"fillBlip before its fillType", {{odraw::kFillBlip, 4}, {odraw::kFillType, 3}}, -1},
        {"fillBlip with a solid fill", {{odraw::kFillType, 0}, {odraw::kFillBlip, 4}}, -1},
        {"complex data skipped",
         {{0x0380 | odraw::kComplexFlag, 0, std::string(10, 'n')}, {odraw::kPib, 7}},
         7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Drawing d(spContainer({fsp(1025, 0xA00), fopt(c.props)}));
        auto shape = shapeOf(d);
        EXPECT_EQ(shape->blipIndex(), c.blip);
        EXPECT_EQ(shape->shapeId(), 1025);
        EXPECT_EQ(shape->shapeFlags(), 0xA00u);
        EXPECT_EQ(shape->properties().size(), c.props.size());
    }
    Drawing d(spContainer({fsp(1, 0), fopt({{0x0380 | odraw::kComplexFlag, 0, "abc"}, {odraw::kPib, 1}})}));
    EXPECT_EQ(shapeOf(d)->properties()[0].data, (std::vector<std::uint8_t>{'a', 'b', 'c'}));
}

// The swap exchanges x and y in both corners and does not turn the rectangle about its centre.
// After reduction to one full turn it applies from 45 up to, but not including, 135 degrees and
// from 225 up to, but not including, 315: -45 counts as 315 and stays, -100 as 260 and swaps.
TEST(ShapeProperties, RotationSwapsTheAnchorOnQuarterTurns) {
    struct Case {
        double degrees;
        bool swapped;
    } cases[] = {{0, false},   {44.99, false}, {45, true},   {90, true},    {134.99, true},
                 {135, false}, {180, false},   {225, true},  {270, true},   {315, false},
                 {-90, true},  {-45, false},   {-100, true}, {-180, false}, {450, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        // Rotation is 16.16 fixed point, so 90 becomes 0x5A0000. The signed step comes first
        // because converting a negative double straight to unsigned is undefined; -90 ends as
        // 0xFFA60000.
        const auto value = static_cast<std::uint32_t>(static_cast<std::int32_t>(c.degrees * 65536));
        for (bool client : {false, true}) {
            Drawing d(spContainer({fsp(1, 0), fopt({{odraw::kRotation, value}, {odraw::kPib, 1}}),
                                   client ? clientAnchor(10, 20, 110, 70) : childAnchor(10, 20, 110, 70)}));
            TestAnchorReader reader;
            auto shape = shapeOf(d, &reader);
            EXPECT_EQ(shape->anchor(),
                      c.swapped ? QVIntRectangle(20, 10, 70, 110) : QVIntRectangle(10, 20, 110, 70));
        }
    }
}

// The anchor is looked for behind the table, past any further tables. The secondary table's twelve
// filler bytes would give meaningless entries if read, and metroBlob is the tertiary table's
// second entry, ahead of the first entry's three data bytes.
TEST(ShapeProperties, AnchorsAndNeighbourRecords) {
    TestAnchorReader reader;
    // Secondary table skipped, tertiary table scanned for metroBlob, then the anchor.
    Drawing d(spContainer({fsp(1, 0), fopt({{odraw::kPib, 1}}),
                           atom(odraw::kSecondaryFOPT, std::string(12, 's'), 2, 3),
                           atom(odraw::kTertiaryFOPT,
                                u16le(0x8001) + u32le(3) + u16le(odraw::kMetroBlob) + u32le(0) + "xyz", 2, 3),
                           clientAnchor(3, -3, 5, 7)}));
    auto shape = shapeOf(d, &reader, 0.5, 0.5);
    EXPECT_TRUE(shape->hasMetroBlob());
    // The 0.5 scale leaves anchor alone and acts on displayRect: 3, -3, 5 and 7 become 1.5, -1.5,
    // 2.5 and 3.5 before rounding.
    EXPECT_EQ(shape->anchor(), QVIntRectangle(3, -3, 5, 7));
    EXPECT_EQ(shape->displayRect(), QVIntRectangle(2, -2, 3, 4)); // halves rounded away from zero

    // No anchor reader, an unknown neighbour, a short anchor, the end of the stream: the default.
    Drawing plain(spContainer({fsp(1, 0), fopt({{odraw::kPib, 1}}), clientAnchor(1, 2, 3, 4)}));
    EXPECT_EQ(shapeOf(plain)->anchor(), QVIntRectangle(0, 0, 1440, 1440));
    Drawing shortAnchor(
        spContainer({fsp(1, 0), fopt({{odraw::kPib, 1}}), atom(odraw::kClientAnchor, "12345678")}));
    EXPECT_EQ(shapeOf(shortAnchor, &reader)->anchor(), QVIntRectangle(0, 0, 1440, 1440));
    Drawing last(spContainer({fsp(1, 0), fopt({{odraw::kPib, 1}})}));
    EXPECT_EQ(shapeOf(last, &reader)->anchor(), QVIntRectangle(0, 0, 1440, 1440));

    // A host that sizes child-anchored shapes like their group's client anchor.
    TestAnchorReader excel(true);
    Drawing groupShape(
        spContainer({fsp(1, 0), fopt({{odraw::kRotation, 90u << 16}}), clientAnchor(0, 0, 200, 100)}));
    Drawing child(spContainer({fsp(2, 0), fopt({{odraw::kPib, 1}}), childAnchor(5, 5, 6, 6)}));
    // Building the group shape lets the reader remember its rectangle, so this must precede the
    // child. The 90 degree turn makes (0, 0, 200, 100) into (0, 0, 100, 200), which the unrotated
    // child then gets instead of its own anchor.
    shapeOf(groupShape, &excel);
    EXPECT_EQ(shapeOf(child, &excel)->anchor(), QVIntRectangle(0, 0, 100, 200));
}

// The exception type tells whether a pib was read before the damage. buildShapes depends on this:
// it leaves out a shape whose table breaks earlier, but lets PropertySizeException end the whole
// drawing.
TEST(ShapeProperties, DamagedTables) {
    // An entry takes six bytes, a 16-bit id and a 32-bit value, and each table announces two. In
    // the first case ten bytes stand where twelve are needed; in the last both entries fit, but
    // seven data bytes are claimed and three are left.
    const std::string pib = u16le(odraw::kPib) + u32le(1);
    const std::string other = u16le(0x0181) + u32le(1);
    struct Case {
        const char* what;
        std::string body;
        bool sizeException;
    } cases[] = {
        {"entries past the length after pib", pib + other.substr(0, 4), true},
        {"entries past the length before pib", other + pib.substr(0, 3), false},
        {"complex data longer than the table", u16le(0x8380) + u32le(100) + "abc", false},
        {"complex data longer than the table after pib", pib + u16le(0x8380) + u32le(7) + "abc", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Drawing d(spContainer({fsp(1, 0), atom(odraw::kFOPT, c.body, 2, 3)}));
        try {
            shapeOf(d);
            ADD_FAILURE() << "read";
        } catch (const PropertySizeException& e) {
            EXPECT_TRUE(c.sizeException);
            EXPECT_EQ(textOf(e), "Property record size exception [Container length overrun]");
        } catch (const BadPropertyRecordException& e) {
            EXPECT_FALSE(c.sizeException);
            EXPECT_EQ(textOf(e), "Bad Property record");
        }
    }
}

// Records lie flat in the order they open: Dg is 0, Spgr 1, Sp 2, FSP 3 and FOPT 4. When the table
// grows, each container around it must grow equally, or a reader would misplace the records that
// follow.
TEST(ShapeProperties, CropChangesAreWrittenBackWithEveryLength) {
    // Dg { Spgr { Sp { FSP, FOPT(pib, cropFromTop, complex) } } }
    const std::string table =
        fopt({{odraw::kCropFromTop, 0x1000}, {odraw::kPib, 2}, {0x0380 | odraw::kComplexFlag, 0, "data"}});
    Drawing d(container(odraw::kDgContainer,
                        {container(odraw::kSpgrContainer, {spContainer({fsp(7, 0), table})})}));
    auto shape = shapeOf(d);
    const std::uint32_t dg = d.records[0].length(), spgr = d.records[1].length(), sp = d.records[2].length();

    shape->setCrop(0, 0, 0, 0); // sets the existing top crop to 0, adds nothing
    EXPECT_EQ(shape->properties().size(), 3u);
    // Crops are stored as 16.16 fixed point, so 0.25 becomes 16384 and -0.5 becomes -32768. Only
    // the nonzero sides that lack an entry add one, taking the count from three to five.
    shape->setCrop(0.25, 0, 0, -0.5);
    ASSERT_EQ(shape->properties().size(), 5u);
    const ShapeProperties::Crop crop = shape->getCrop();
    EXPECT_TRUE(crop.present);
    EXPECT_EQ(crop.left, 16384);
    EXPECT_EQ(crop.bottom, -32768);
    EXPECT_EQ(crop.top, 0);
    std::vector<std::uint16_t> ids;
    for (const auto& p : shape->properties())
        ids.push_back(p.id());
    // New entries go to their place in ascending id order, not to the end. id() leaves out the
    // complex flag.
    EXPECT_EQ(ids, (std::vector<std::uint16_t>{odraw::kCropFromTop, odraw::kCropFromBottom,
                                               odraw::kCropFromLeft, odraw::kPib, 0x0380}));

    // Two added entries of six bytes each.
    EXPECT_EQ(shape->writeBack(d.records), 12);
    const Record& foptRecord = d.records[4];
    EXPECT_EQ(foptRecord.instance(), 5);
    // Five entries of six bytes plus four bytes of complex data.
    EXPECT_EQ(foptRecord.length(), 34u);
    EXPECT_EQ(d.records[2].length(), sp + 12);
    EXPECT_EQ(d.records[1].length(), spgr + 12);
    EXPECT_EQ(d.records[0].length(), dg + 12);
    const std::string expected = fopt({{odraw::kCropFromTop, 0},
                                       {odraw::kCropFromBottom, 0xFFFF8000u},
                                       {odraw::kCropFromLeft, 16384},
                                       {odraw::kPib, 2},
                                       {0x0380 | odraw::kComplexFlag, 0, "data"}});
    const std::string out = written(d.records, d.in);
    EXPECT_NE(out.find(expected), std::string::npos);

    // Reading the written drawing gives the same table.
    Drawing again(out);
    auto reread = shapeOf(again);
    EXPECT_EQ(reread->getCrop().left, 16384);
    EXPECT_EQ(reread->properties().size(), 5u);
}

// recordInitialProperties sets the list that dropAddedCropProperty compares with, so it must run
// before the crops change. Added crops are then removed, a crop from the original table stays, and
// any other kind of addition tried here raises an exception instead of being dropped.
TEST(ShapeProperties, AddedPropertiesAndFlattening) {
    Drawing d(spContainer({fsp(9, 0x10 | 0xA00),
                           fopt({{odraw::kCropFromLeft, 100}, {odraw::kPib, 1}, {odraw::kPictureId, 4}})}));
    auto shape = shapeOf(d);
    shape->recordInitialProperties();
    shape->dropAddedCropProperty(); // unchanged: nothing to do
    shape->setCrop(0.1, 0.2, 0.3, 0);
    shape->dropAddedCropProperty(); // the added top and right crops go, the left one stays
    std::vector<std::uint16_t> ids;
    for (const auto& p : shape->properties())
        ids.push_back(p.id());
    EXPECT_EQ(ids, (std::vector<std::uint16_t>{odraw::kCropFromLeft, odraw::kPib, odraw::kPictureId}));
    EXPECT_EQ(d.records[2].instance(), 3);

    // A fill type is no crop, so it may not be dropped silently; 384 in the message is its id in
    // decimal.
    shape->insertProperty(odraw::kFillType, 3);
    try {
        shape->dropAddedCropProperty();
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(textOf(e),
                  "General exception [A property that was not in the original file has been unexpectedly "
                  "added to the optimized file (pid=384).]");
    }
    shape->removeProperty(odraw::kFillType);

    EXPECT_TRUE(shape->hasPropertyValue(odraw::kPictureId, 4));
    // Besides removing the picture id, this clears bit 0x10 of the shape flags, taking 0xA10 to
    // 0xA00.
    shape->flattenOleShape();
    EXPECT_FALSE(shape->hasProperty(odraw::kPictureId));
    EXPECT_EQ(shape->shapeFlags(), 0xA00u);
    shape->writeBack(d.records);
    const std::string out = written(d.records, d.in);
    // Skips the container's eight-byte header; the next sixteen bytes are the whole FSP record,
    // which must carry the changed flags too.
    EXPECT_EQ(out.substr(8, 16), fsp(9, 0xA00));
}

// All three shapes lead to picture 2. Sharing needs a pib on both sides, so the extra fill type of
// a does not matter, while c names the picture only through its fill.
TEST(ShapeProperties, PictureFillAndSharedPictures) {
    Drawing a(
        spContainer({fsp(1, 0), fopt({{odraw::kFillDztype, 8}, {odraw::kFillType, 3}, {odraw::kPib, 2}})}));
    Drawing b(spContainer({fsp(2, 0), fopt({{odraw::kPib, 2}, {odraw::kPictureTransparent, 0xFFFFFF}})}));
    Drawing c(spContainer({fsp(3, 0), fopt({{odraw::kFillType, 3}, {odraw::kFillBlip, 2}})}));
    auto sa = shapeOf(a), sb = shapeOf(b), sc = shapeOf(c);
    EXPECT_TRUE(sa->hasFixedAspectPictureFill());
    EXPECT_FALSE(sb->hasFixedAspectPictureFill());
    EXPECT_TRUE(sb->hasTransparentColour());
    EXPECT_TRUE(sa->sharesPictureWith(*sb));
    EXPECT_FALSE(sa->sharesPictureWith(*sc)); // a picture fill is no pib
}

// Each axis is the anchor's size divided by that of the group's own rectangle: the client anchor
// gives 300 / 100 = 3 across and 100 / 200 = 0.5 down. A patriarch keeps 1 although its anchor is
// half as large, and an axis without extent falls back to 1, since it cannot be divided by, while
// the other still gives 20 / 10 = 2.
TEST(GroupScale, FromTheGroupsOwnShape) {
    TestAnchorReader reader;
    struct Case {
        const char* what;
        std::string group;
        double x, y;
    } cases[] = {
        {"patriarch", group(rect(0, 0, 100, 100), childAnchor(0, 0, 50, 50), odraw::kFlagPatriarch, {}), 1,
         1},
        {"child anchor", group(rect(0, 0, 100, 200), childAnchor(10, 10, 60, 110), 0, {}), 0.5, 0.5},
        {"client anchor", group(rect(100, 100, 200, 300), clientAnchor(0, 0, 300, 100), 0, {}), 3, 0.5},
        {"group rectangle without width", group(rect(5, 0, 5, 10), childAnchor(0, 0, 7, 20), 0, {}), 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Drawing d(c.group);
        const GroupScale s = readGroupScale(d.in, d.records, 0, reader);
        EXPECT_DOUBLE_EQ(s.x, c.x);
        EXPECT_DOUBLE_EQ(s.y, c.y);
    }

    // Without an anchor in the group's own shape (a later shape's is not the group's), the anchor
    // the host keeps outside the drawing, else none: scale 1.
    Drawing noAnchor(group(rect(0, 0, 100, 100), "", 0, {spContainer({fsp(3, 0), childAnchor(0, 0, 5, 5)})}));
    const GroupScale unanchored = readGroupScale(noAnchor.in, noAnchor.records, 0, reader);
    EXPECT_DOUBLE_EQ(unanchored.x, 1);
    EXPECT_DOUBLE_EQ(unanchored.y, 1);
    TestAnchorReader outside;
    outside.outside[1] = QVIntRectangle(10, 10, 60, 410);
    const GroupScale anchoredOutside = readGroupScale(noAnchor.in, noAnchor.records, 0, outside);
    EXPECT_DOUBLE_EQ(anchoredOutside.x, 0.5);
    EXPECT_DOUBLE_EQ(anchoredOutside.y, 4);
    // A group must begin with its own shape container; a nested group in that place has the wrong
    // type.
    Drawing wrongType(container(odraw::kSpgrContainer, {container(odraw::kSpgrContainer, {})}));
    EXPECT_THROW(readGroupScale(wrongType.in, wrongType.records, 0, reader), RecordTypeException);
    try {
        Drawing shortGroup(
            container(odraw::kSpgrContainer, {spContainer({atom(odraw::kFSPGR, "12345678"), fsp(1, 0)})}));
        readGroupScale(shortGroup.in, shortGroup.records, 0, reader);
        ADD_FAILURE();
    } catch (const RecordSizeException& e) {
        EXPECT_EQ(textOf(e), "Unexpected record size exception [expected 0000000016 found 0000000008]");
    }
}

// Scales of nested groups multiply, and a group's factor must end with the group. S1 gets 100 /
// 200 from A times 100 / 300 from B, so 100 becomes 16.67. S2 follows the closed groups; a factor
// left over from C would make it 400.
TEST(DrawingShapes, ShapesTakeTheScaleOfTheGroupsThatEncloseThem) {
    TestAnchorReader reader;
    const std::string picture =
        spContainer({fsp(10, 0), fopt({{odraw::kPib, 1}}), childAnchor(0, 0, 100, 100)});
    // Patriarch { half-size group A { nested third-size group B { S1 } }, closed group C (x4) { }, S2 }
    const std::string b = group(rect(0, 0, 300, 300), childAnchor(0, 0, 100, 100), 0, {picture});
    const std::string a = group(rect(0, 0, 200, 200), childAnchor(0, 0, 100, 100), 0, {b});
    const std::string c = group(rect(0, 0, 10, 10), childAnchor(0, 0, 40, 40), 0, {});
    // One entry of six bytes is announced but three bytes follow, with no pib before the break, so
    // only this shape is lost.
    const std::string damaged = spContainer({fsp(11, 0), atom(odraw::kFOPT, u16le(0x181) + "x", 1, 3)});
    Drawing d(container(odraw::kDgContainer, {group(rect(0, 0, 1, 1), childAnchor(0, 0, 1, 1),
                                                    odraw::kFlagPatriarch, {a, c, damaged, picture})}));
    ShapeList shapes;
    buildShapes(d.records, d.in, reader, 1440, 1440, shapes);
    // The damaged table is left out.
    std::vector<QVIntRectangle> pictures;
    for (const auto& s : shapes)
        if (s->blipIndex() == 1)
            pictures.push_back(s->displayRect());
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0], QVIntRectangle(0, 0, 17, 17)); // 100 * 1/2 * 1/3, rounded
    EXPECT_EQ(pictures[1], QVIntRectangle(0, 0, 100, 100));

    // A table that overruns after its picture property fails the drawing.
    Drawing bad(spContainer({fsp(1, 0), atom(odraw::kFOPT, u16le(odraw::kPib) + u32le(1) + "xy", 2, 3)}));
    ShapeList none;
    EXPECT_THROW(buildShapes(bad.records, bad.in, reader, 1, 1, none), PropertySizeException);
}

} // namespace
