/*
 * Turns the flat, pre-order record list into shapes in a single pass, then ties those shapes to
 * the pictures they show. The pass carries two pieces of state from record to record: the stack of
 * open groups, whose scales are multiplied together for each shape, and the last FSP, which waits
 * for the property table that follows it. Linking comes afterwards, because it needs the finished
 * shapes and store entries whose blips are already set.
 */
#include "engine/officedrawing/DrawingShapes.h"

#include "engine/officedrawing/Blip.h"
#include "engine/officedrawing/DrawingExceptions.h"
#include "engine/officedrawing/DrawingIds.h"
#include "engine/officedrawing/FileBlipStoreEntry.h"
#include "engine/officedrawing/GroupScale.h"
#include "engine/officedrawing/ShapeProperties.h"
#include "engine/records/RecordList.h"

namespace {

// The depth is that of the group's container record; the group stays open while deeper records
// follow.
struct OpenGroup {
    GroupScale scale;
    std::int32_t depth;
};

} // namespace

void buildShapes(const RecordList& records, InputStream& stream, IClientAnchorReader& reader,
                 std::int32_t defaultWidth, std::int32_t defaultHeight, ShapeList& shapes) {
    // The groups enclosing the current record, outermost first: in pre-order, a group is closed
    // as soon as a record at its depth or above it comes.
    std::vector<OpenGroup> groups;
    Record* lastFsp = nullptr;
    for (std::size_t i = 0; i < records.size(); ++i) {
        Record& r = records[i];
        while (!groups.empty() && groups.back().depth >= r.depth())
            groups.pop_back();
        if (r.type() == odraw::kFSP) {
            lastFsp = &r;
        } else if (r.type() == odraw::kSpgrContainer) {
            // Reading the scale moves the stream, which does no harm here: ShapeProperties seeks
            // to its own table first.
            groups.push_back({readGroupScale(stream, records, i, reader), r.depth()});
        } else if (r.type() == odraw::kFOPT) {
            // Nested groups multiply: scales of 0.5 and 0.25 give 0.125. Outside any group both
            // stay 1.
            double x = 1.0, y = 1.0;
            for (const OpenGroup& g : groups) {
                x *= g.scale.x;
                y *= g.scale.y;
            }
            try {
                shapes.push_back(std::make_unique<ShapeProperties>(stream, r, lastFsp, defaultWidth,
                                                                   defaultHeight, x, y, &reader));
            } catch (const PropertySizeException&) {
                // PropertySizeException is itself an Exception, so it has to be caught ahead of
                // the general handler to get through.
                throw;
            } catch (const Exception&) {
                // A damaged table: the shape is left out, the drawing goes on.
            }
            // An FSP serves one table; a later table without its own FSP gets null instead of
            // another shape's id and flags.
            lastFsp = nullptr;
        }
    }
}

void linkShapesToStore(const StoreEntryList& entries, const ShapeList& shapes) {
    for (const auto& shape : shapes) {
        const std::int32_t n = shape->blipIndex();
        // Both -1 (no picture) and 0 are passed over, as is an index beyond the store; index 1 is
        // entries[0].
        if (n < 1 || std::size_t(n) > entries.size())
            continue;
        FileBlipStoreEntry& entry = *entries[std::size_t(n) - 1];
        if (entry.isInUse() && entry.blip())
            entry.blip()->addShape(shape.get());
    }
}
