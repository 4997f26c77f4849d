// The shapes of Office drawings read from a record list, and their link to the picture store.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class FileBlipStoreEntry;
class IClientAnchorReader;
class InputStream;
class RecordList;
class ShapeProperties;

using ShapeList = std::vector<std::unique_ptr<ShapeProperties>>;
using StoreEntryList = std::vector<std::unique_ptr<FileBlipStoreEntry>>;

// Walks the records (depths assigned) and appends one ShapeProperties per property table: with
// the shape's FSP, the default anchor size, and the product of the scales of the groups that
// enclose it (readGroupScale). A PropertySizeException and group reading failures pass on; a shape
// whose table fails otherwise is left out.
void buildShapes(const RecordList& records, InputStream& stream, IClientAnchorReader& anchorReader,
                 std::int32_t defaultWidth, std::int32_t defaultHeight, ShapeList& shapes);

// Adds every shape, in order, to the Blip of the in-use store entry it shows (entries counted from
// 1 in store order, those not in use too).
void linkShapesToStore(const StoreEntryList& entries, const ShapeList& shapes);
