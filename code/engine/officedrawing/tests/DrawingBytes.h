// Hand-made Office drawing records for the tests: property tables, anchors, group records, store
// entries and BLIPs, and test doubles for anchor readers and settings.
#pragma once

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "RecordBytes.h"
#include "engine/officedrawing/DrawingIds.h"
#include "engine/officedrawing/IClientAnchorReader.h"
#include "engine/records/ExactIO.h"
#include "engine/records/LittleEndian.h"
#include "engine/records/RecordList.h"
#include "engine/settings/IProgress.h"
#include "engine/settings/ISettings.h"
#include "engine/streams/MemoryInputStream.h"

namespace drawingtest {

using namespace recordtest;

// Builds small drawing records as byte strings and reads them back into a record list, so tests
// can describe a shape by its properties and anchor. The builders nest: property tables, shape
// atoms and anchors go into a shape container, and those go into a group. Drawing then parses the
// finished bytes. The anchor layout written here is the one TestAnchorReader reads, so the two
// must change together. The settings and progress doubles give optimising fixed answers, apart
// from the few fields that tests set.
struct Prop {
    std::uint16_t word;
    std::uint32_t value;
    std::string complex = {};
};

// Writes a 6-byte entry for each property, then all the complex data in the same order, with the
// property count as the record instance. For a property with complex data the entry holds the
// data's length and value is ignored. The word is written as given, so any flag bits must already
// be in it. Two properties, one with 4 complex bytes, make a body of 2 * 6 + 4 = 16 bytes.
inline std::string fopt(const std::vector<Prop>& props) {
    std::string entries, data;
    for (const Prop& p : props) {
        entries +=
            u16le(p.word) + u32le(p.complex.empty() ? p.value : static_cast<std::uint32_t>(p.complex.size()));
        data += p.complex;
    }
    return atom(odraw::kFOPT, entries + data, static_cast<std::uint16_t>(props.size()), 3);
}

// Negative coordinates are kept as two's complement and come back signed when read with le::i32.
inline std::string rect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
    return u32le(std::uint32_t(l)) + u32le(std::uint32_t(t)) + u32le(std::uint32_t(r)) +
           u32le(std::uint32_t(b));
}
inline std::string fsp(std::uint32_t id, std::uint32_t flags) {
    return atom(odraw::kFSP, u32le(id) + u32le(flags), 0, 2);
}
inline std::string childAnchor(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
    return atom(odraw::kChildAnchor, rect(l, t, r, b));
}
inline std::string clientAnchor(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
    return atom(odraw::kClientAnchor, rect(l, t, r, b));
}
inline std::string spContainer(std::initializer_list<std::string> children) {
    return container(odraw::kSpContainer, children);
}
// A group whose own shape has the coordinate rectangle and the anchor given.
inline std::string group(const std::string& fspgrRect, const std::string& anchor, std::uint32_t flags,
                         std::initializer_list<std::string> shapes) {
    // The group's own shape must come first in the container. It has id 1, so shapes that are to
    // be told apart by id need others. Flag 0x1 marks it as a group whatever the caller passes.
    std::string body = spContainer({atom(odraw::kFSPGR, fspgrRect, 0, 1), fsp(1, flags | 0x1), anchor});
    for (const std::string& s : shapes)
        body += s;
    // Version 0xF marks a record whose body is made of further records.
    return header(0xF, 0, odraw::kSpgrContainer, static_cast<std::uint32_t>(body.size())) + body;
}

// Bytes and the record list read from them, depths assigned.
struct Drawing {
    // Accepts several top-level records in a row: each pass reads one tree, gives its records
    // depths from 1, and moves on to where that record's body ends. An empty string leaves the
    // list empty.
    explicit Drawing(std::string b)
        : bytes(std::move(b)), in(bytes.data(), static_cast<std::uint32_t>(bytes.size())) {
        for (std::uint32_t at = 0; at < bytes.size();) {
            const std::size_t first = records.readTree(in, at);
            records.assignDepths(first, 1);
            at = static_cast<std::uint32_t>(records[first].bodyEnd());
        }
    }
    // Searches in record order from `from` onwards, that index included, and returns
    // records.size() when nothing matches.
    std::size_t find(std::uint16_t type, std::size_t from = 0) const {
        for (std::size_t i = from; i < records.size(); ++i)
            if (records[i].type() == type)
                return i;
        return records.size();
    }
    // Turns the not-found result of find() into null, so at(find(type)) can be passed on where a
    // record is optional.
    Record* at(std::size_t i) const { return i < records.size() ? &records[i] : nullptr; }
    std::string bytes;
    MemoryInputStream in;
    RecordList records;
};

// Reads 16 bytes as left, top, right, bottom; optionally remembers the last ClientAnchor placed
// and gives it to child-anchored shapes, as Excel does per workbook; keeps the anchors of
// `outside` by shape id outside the drawing, as Word does.
class TestAnchorReader : public IClientAnchorReader {
public:
    explicit TestAnchorReader(bool groupsByLastAnchor = false) : groupsByLastAnchor_(groupsByLastAnchor) {}
    // The size read here must agree with anchorSize().
    QVIntRectangle read(InputStream& stream, std::int32_t) override {
        std::uint8_t b[16];
        readExact(stream, b, 16, u"Short read getting TestAnchor");
        return QVIntRectangle(le::i32(b), le::i32(b + 4), le::i32(b + 8), le::i32(b + 12));
    }
    std::uint32_t anchorSize() const override { return 16; }
    void clientAnchorPlaced(const QVIntRectangle& r) override { last_ = r; }
    // Without groupsByLastAnchor there is no answer. With it, the rectangle is whichever client
    // anchor was placed last, so the result depends on the order in which shapes are built.
    std::optional<QVIntRectangle> childAnchorRect() const override {
        return groupsByLastAnchor_ ? std::optional<QVIntRectangle>(last_) : std::nullopt;
    }
    std::optional<QVIntRectangle> anchorOutsideDrawing(std::int32_t shapeId) const override {
        if (const auto it = outside.find(shapeId); it != outside.end())
            return it->second;
        return std::nullopt;
    }
    std::map<std::int32_t, QVIntRectangle> outside;

private:
    bool groupsByLastAnchor_;
    QVIntRectangle last_;
};

// The fields are what tests switch; the remaining answers are fixed. One quality serves both JPEG
// levels, and a minimum pixel count of 0 means that this setting holds no picture back.
struct TestSettings : ISettings {
    bool crop = true, resize = true, jpeg = true, quantize = false, flatten = false;
    int quality = 5;
    bool deleteCroppedAreas() const override { return crop; }
    bool allowResizing() const override { return resize; }
    int documentDotsPerInch() const override { return 96; }
    bool flattenEmbeddedObjects() const override { return flatten; }
    bool allowJPEGConversion() const override { return jpeg; }
    int minimumPixelCount() const override { return 0; }
    int jpegFileQualityLevel() const override { return quality; }
    int jpegQualityLevel() const override { return quality; }
    double losslessRatioThreshold() const override { return 0.1; }
    bool reservedFlag() const override { return false; }
    bool keepMetadata() const override { return false; }
    int screenHeight() const override { return 768; }
    int screenWidth() const override { return 1024; }
    bool optimizeImagesOnSlideMasters() const override { return true; }
    bool allowQuantization() const override { return quantize; }
};

struct QuietProgress : qvng::IProgress {
    void complete() override {}
    void addWork(int, bool) override {}
    // Optimising runs to its end with false as the answer.
    bool advance(int, bool) override { return false; }
};

} // namespace drawingtest
