// The "PowerPoint Document" stream of a PowerPoint 97-2003 presentation ([MS-PPT] 2.1.2), as
// records: the user edit chain is followed from the newest edit, the newest version of every
// persistence object is read into one record list (each object's tree in pre-order, the objects in
// directory order), and the stream is written back holding each object once, in ascending
// persistence id, followed by one persist directory and one user edit atom. Old versions left
// behind by incremental saves are dropped.
//
// Bodies are not loaded: records are copied from the source stream when written, unless a record
// was given a replacement body or file. Damaged files fail with IOException (see load); nothing is
// read outside the stream, and every walk is bounded by its container's length.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/ole/OLEStreamInputStream.h"
#include "engine/ole/Stream.h"
#include "engine/officedrawing/DrawingShapes.h"
#include "engine/ppt/PersistDirectory.h"
#include "engine/records/RecordList.h"

class Blip;
class ISettings;
class OLEStorage;
class Pictures;
namespace qvng {
class IProgress;
}

class Document : public Stream {
public:
    static constexpr std::uint16_t kDocumentContainer = 0x03E8;
    static constexpr std::uint16_t kUserEditAtom = 0x0FF5;
    static constexpr std::uint32_t kUserEditSize = 28;

    // Opens the stream of the source; IOException "Error opening stream [PowerPoint Document]".
    explicit Document(OLEStorage& source);
    ~Document() override;

    static constexpr std::uint16_t kDocumentAtom = 0x03E9;
    static constexpr std::uint16_t kExObjList = 0x0409;
    static constexpr std::uint16_t kExOleObjStg = 0x1011;
    static constexpr std::uint16_t kExEmbed = 0x0FCC;
    static constexpr std::uint16_t kExOleObjAtom = 0x0FC3;

    // The fixed fields of an ExOleObjAtom.
    struct ExOleObjAtom {
        std::uint32_t drawAspect;
        std::uint32_t type; // 0 embedded, 1 linked, 2 control
        std::int32_t exObjId;
        std::uint32_t persistIdRef;
    };

    // An embedded OLE object of the ExObjList, by exObjId.
    struct EmbeddedObject {
        std::int32_t previewIndex = -1; // the store index of the picture that shows it
        std::u16string progId;
        bool flattened = false;
    };

    // Reads the edit chain and persist directory, checks that the first object is a Document
    // container (false when it is not: the presentation cannot be read, and is reported as
    // encrypted), reads every object's records and gives them their depths, then the drawing
    // (readDrawing). Throws IOException:
    // "Error reading User Edit Atom" (also for an offset of 0: no edit), "Error reading Persistent
    // Directory" (also for an empty directory or a persistence id of 0), "Loop detected in
    // Persistent Directory", "Record length overrun" (also for a record past the end of the
    // stream), "Persistent objects overlap" (objects at different offsets larger together than the
    // stream; ids that name one offset share its object),
    // "Container length overrun", and the stream's read failures; each means a damaged file.
    bool load(std::uint32_t offsetToCurrentEdit);

    // The slide size (DocumentAtom), the picture store entries and the shapes with their anchors.
    // IOException "Error reading Document Atom" without a DocumentAtom of a positive size;
    // PropertySizeException and group anchor failures pass on; other damaged shapes are left out.
    void readDrawing();
    // The first ExObjList, if any.
    std::optional<std::size_t> findExObjList() const;
    // Fills the embedded-object map and the content-object ids from the ExObjList at position;
    // with the settings' flatten option, removes the objects shown as content (their ExEmbed and
    // storage) and, once empty, the list. True when at least one object was flattened.
    bool scanEmbeddedObjects(std::size_t exObjList, const ISettings& settings);
    // Scans the embedded objects, flattens their shapes, fits the slide into the settings' screen
    // and optimises every picture in use that may change. False when the user cancelled.
    // FatalImageException and stream failures pass on.
    bool optimizePictures(Pictures& pictures, const ISettings& settings, qvng::IProgress& progress);
    // The slide fitted into the screen, aspect kept: the pixels that show the slide's width and
    // height.
    static std::pair<double, double> fitSlide(double slideWidth, double slideHeight, double screenWidth,
                                              double screenHeight);
    // Whether the picture at store index i may change; keepLossless when it stays the preview of
    // an object that stays embedded.
    bool shouldOptimizePicture(bool flatten, std::int32_t index, bool& keepLossless) const;
    void addProgressWork(qvng::IProgress& progress, Pictures& pictures);
    // Before saving: the FBSE records get the entries' current bodies (names dropped) and BLIP
    // types, the changed shapes' property tables go into the records.
    void rebuildPictureStoreRecords();
    void writeBackShapes();

    StoreEntryList& pictureStoreEntries() { return storeEntries_; }
    const ShapeList& shapes() const { return shapes_; }
    const std::map<std::int32_t, EmbeddedObject>& embeddedObjects() const { return embeddedObjects_; }
    const std::vector<std::int32_t>& contentObjectIds() const { return contentObjectIds_; }
    std::int32_t slideWidth() const { return slideWidth_; }
    std::int32_t slideHeight() const { return slideHeight_; }
    bool hasEmbeddedObjects() const { return hasEmbeddedObjects_; }
    bool hasFlattenedObjects() const;

    RecordList& records() { return records_; }
    PersistDirectory& persistDirectory() { return persist_; }
    // Reads the source stream; shared position, for readers of record bodies.
    InputStream& input() { return input_; }
    // IOException "Error reading ExOleObjAtom" when the atom is shorter than its fixed fields.
    ExOleObjAtom readExOleObjAtom(const Record& atom);
    // The newest user edit atom as it will be written (offsetLastEdit 0, docPersistIdRef 1).
    const std::array<std::uint8_t, kUserEditSize>& userEdit() const { return userEdit_; }

    // RecordList::removeContainer that also keeps the persist directory's record indices.
    void removeContainer(std::size_t position);

    // Where the rewritten stream puts the persist directory and the user edit, from the records'
    // current lengths: ask after the last change. IOException when the stream would pass 4 GiB.
    std::uint32_t newPersistDirectoryOffset() const;
    std::uint32_t newUserEditOffset() const;

    using Stream::write;
    // Creates the stream in the output and writes objects, directory and user edit.
    void write(OLEStorage& output);

private:
    void readEditChain(std::uint32_t offset);
    void readPersistDirectory(std::uint32_t offset);
    bool firstObjectIsDocument();
    void readRecords();
    void readDocumentAtom(const Record& atom);
    void readStoreEntry(const Record& fbse);
    bool scanEmbed(std::size_t position, const ISettings& settings);
    std::u16string readProgId(const Record& text);

    OLEStreamInputStream input_;
    PersistDirectory persist_;
    RecordList records_;
    std::array<std::uint8_t, kUserEditSize> userEdit_{};

    std::int32_t slideWidth_ = 0;
    std::int32_t slideHeight_ = 0;
    StoreEntryList storeEntries_;
    ShapeList shapes_;
    std::map<std::int32_t, EmbeddedObject> embeddedObjects_;
    // The object each store index is the preview of (the lowest id when several name it).
    std::unordered_map<std::int32_t, const EmbeddedObject*> previews_;
    std::vector<std::int32_t> contentObjectIds_;
    bool hasEmbeddedObjects_ = false;
};
