// Reads arbitrary bytes as Office drawing records: record trees and depths, picture store entries,
// shapes with their group scales and anchors, stored picture headers; then changes every shape's
// crop and writes records and pictures back as the hosts do. Seeds: make_seeds.py.
#include <cstdint>
#include <memory>
#include <vector>

#include "DrawingBytes.h"
#include "engine/errors/Exception.h"
#include "engine/officedrawing/Blip.h"
#include "engine/officedrawing/DrawingIds.h"
#include "engine/officedrawing/DrawingShapes.h"
#include "engine/officedrawing/FileBlipStoreEntry.h"
#include "engine/officedrawing/ShapeProperties.h"
#include "engine/records/RecordList.h"
#include "engine/streams/MemoryInputStream.h"
#include "support/NullOutputStream.h"

namespace {

using drawingtest::TestAnchorReader;
using fuzzfakes::NullOutputStream;

bool isBlip(std::uint16_t type) {
    return type >= 0xF018 && type <= 0xF117;
}

void run(const std::uint8_t* data, std::size_t size) {
    MemoryInputStream in(data, static_cast<std::uint32_t>(size));
    RecordList records;
    for (std::uint64_t at = 0; at + 8 <= size && records.size() < 100000;) {
        const std::size_t first = records.readTree(in, static_cast<std::uint32_t>(at));
        records.assignDepths(first, 1);
        at = records[first].bodyEnd();
    }
    StoreEntryList entries;
    std::vector<std::unique_ptr<Blip>> blips;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        if (r.type() == odraw::kFBSE && r.length() >= 36) {
            entries.push_back(std::make_unique<FileBlipStoreEntry>());
            entries.back()->readAt(in, r.bodyPosition());
            entries.back()->setKeptBlipType(r.instance());
            if (r.length() > 44 && entries.back()->isInUse()) {
                blips.push_back(std::make_unique<Blip>());
                blips.back()->readHeader(in, r.bodyPosition() + 36);
                entries.back()->setBlip(blips.back().get());
            }
        } else if (isBlip(r.type())) {
            blips.push_back(std::make_unique<Blip>());
            blips.back()->readHeader(in, r.bodyPosition() - 8);
        }
    }
    // Both host behaviours for child anchors: read them, or size them like the last client anchor.
    TestAnchorReader anchor(size > 0 && (data[0] & 1));
    ShapeList shapes;
    buildShapes(records, in, anchor, 1440, 1440, shapes);
    linkShapesToStore(entries, shapes);
    for (auto& shape : shapes) {
        (void)shape->displayRect();
        shape->recordInitialProperties();
        shape->setCrop(0.125, 0, 0.5, -0.25);
        if (shape->blipIndex() & 1)
            shape->flattenOleShape();
        shape->writeBack(records);
        try {
            shape->dropAddedCropProperty();
        } catch (const Exception&) {
        }
    }
    NullOutputStream out;
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i].write(out, in, true);
    FileBlipStoreEntry spare;
    for (auto& blip : blips)
        blip->write(spare, out, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        run(data, size);
    } catch (const Exception&) {
        // A damaged drawing is a clean failure.
    }
    return 0;
}
