// The Document's drawing: slide size, picture store, shapes, embedded objects and the pictures'
// optimisation ([MS-PPT] 2.4.1 DocumentAtom, 2.10 external objects; [MS-ODRAW] for the drawing).
#include "engine/ppt/Document.h"

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <unordered_set>

#include "engine/errors/Exception.h"
#include "engine/officedrawing/Blip.h"
#include "engine/officedrawing/DrawingIds.h"
#include "engine/officedrawing/FileBlipStoreEntry.h"
#include "engine/officedrawing/ShapeProperties.h"
#include "engine/ppt/Pictures.h"
#include "engine/ppt/PowerPointClientAnchorReader.h"
#include "engine/records/ExactIO.h"
#include "engine/records/LittleEndian.h"
#include "engine/settings/IProgress.h"
#include "engine/settings/ISettings.h"

namespace {

constexpr std::uint16_t kCString = 0x0FBA;
constexpr std::uint16_t kProgIdInstance = 2;
constexpr std::uint32_t kExObjListAtomOnly = 12; // what is left of an ExObjList without objects
constexpr std::uint32_t kDrawAspectIcon = 4;
// Caps the text at 512 UTF-16 units, which lets readProgId use a fixed buffer on the stack.
constexpr std::uint32_t kMaxProgIdBytes = 1024;

bool startsWith(const std::u16string& text, std::u16string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

// ---- reading ----

Document::ExOleObjAtom Document::readExOleObjAtom(const Record& atom) {
    std::uint8_t b[20];
    // A longer atom is accepted and its tail ignored. The 32-bit field at offset 12 is read but
    // not returned.
    if (atom.length() < sizeof b)
        throw IOException(new DamagedFileDetail(u"Error reading ExOleObjAtom"));
    // The input position is shared by all body readers, so each read has to seek first and may not
    // count on where the last one stopped.
    input_.seek(static_cast<std::int32_t>(atom.bodyPosition()), 0);
    readExact(input_, b, sizeof b, u"Error reading ExOleObjAtom");
    return {le::u32(b), le::u32(b + 4), le::i32(b + 8), le::u32(b + 16)};
}

void Document::readDrawing() {
    bool haveSlideSize = false;
    // Store entries are collected in record order. Their place in the list is therefore their
    // store index minus one, and rebuildPictureStoreRecords pairs them with the records by the
    // same order.
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const Record& r = records_[i];
        // The first DocumentAtom decides the slide size; later ones are passed over.
        if (r.type() == kDocumentAtom && !haveSlideSize) {
            readDocumentAtom(r);
            haveSlideSize = true;
        } else if (r.type() == odraw::kFBSE && !r.isContainer()) {
            readStoreEntry(r);
        }
    }
    // Without a slide size no picture can be fitted to the screen.
    if (!haveSlideSize || slideWidth_ <= 0 || slideHeight_ <= 0)
        throw IOException(new DamagedFileDetail(u"Error reading Document Atom"));
    PowerPointClientAnchorReader anchors;
    // Runs after the loop because the anchors need the slide size found there.
    buildShapes(records_, input_, anchors, slideWidth_, slideHeight_, shapes_);
}

void Document::readDocumentAtom(const Record& atom) {
    std::uint8_t b[8];
    if (atom.length() < sizeof b)
        throw IOException(new DamagedFileDetail(u"Error reading Document Atom"));
    input_.seek(static_cast<std::int32_t>(atom.bodyPosition()), 0);
    readExact(input_, b, sizeof b, u"Error reading Document Atom");
    slideWidth_ = le::i32(b);
    slideHeight_ = le::i32(b + 4);
}

void Document::readStoreEntry(const Record& fbse) {
    auto entry = std::make_unique<FileBlipStoreEntry>();
    entry->readAt(input_, fbse.bodyPosition());
    // The instance is part of the record header, outside the body that readAt parses, so it is
    // handed over separately.
    entry->setKeptBlipType(fbse.instance());
    storeEntries_.push_back(std::move(entry));
}

std::optional<std::size_t> Document::findExObjList() const {
    // An atom that merely carries the list's type does not count. Without a match,
    // optimizePictures skips all handling of embedded objects.
    for (std::size_t i = 0; i < records_.size(); ++i)
        if (records_[i].type() == kExObjList && records_[i].isContainer())
            return i;
    return std::nullopt;
}

// ---- embedded objects ----

bool Document::scanEmbeddedObjects(std::size_t exObjList, const ISettings& settings) {
    bool flattened = false;
    std::size_t position = exObjList + 1;
    // The end of the list is asked for again on each pass, because a removed object moves it.
    while (position <= records_.lastOf(exObjList)) {
        const Record& r = records_[position];
        if (r.type() == kExEmbed && r.isContainer() && !r.isProcessed()) {
            // Taken before the scan, while the position still names this object. It is used when
            // the object stays, to step over all its records at once.
            const std::size_t next = records_.lastOf(position) + 1;
            if (scanEmbed(position, settings)) {
                flattened = true;
                continue; // the object's records are gone: the next one is at this position
            }
            position = next;
        } else {
            ++position;
        }
    }
    // Done after the walk, since the list's own position must stay valid until then. A list that
    // held no objects from the start is removed as well.
    if (records_[exObjList].length() == kExObjListAtomOnly)
        removeContainer(exObjList);
    return flattened;
}

// One ExEmbed: its object enters the map; shown as content and with the flatten option, it is
// removed with its storage (true).
bool Document::scanEmbed(std::size_t position, const ISettings& settings) {
    // Records nested deeper inside the object are ignored; the atom and the strings are looked for
    // among its direct children.
    const std::int32_t childDepth = records_[position].depth() + 1;
    const std::size_t last = records_.lastOf(position);
    bool content = false, atomSeen = false, progIdSeen = false;
    std::u16string progId;
    std::int32_t exObjId = -1;
    std::uint32_t persistRef = 0;
    std::uint32_t drawAspect = 1;
    for (std::size_t c = position + 1; c <= last; ++c) {
        const Record& child = records_[c];
        if (child.depth() != childDepth)
            continue;
        if (child.type() == kExOleObjAtom) {
            const ExOleObjAtom atom = readExOleObjAtom(child);
            drawAspect = atom.drawAspect;
            // Linked objects and controls stop here: they get no map entry and are not treated as
            // content.
            if (atom.type != 0)
                continue;
            // An object shown as an icon still enters the map, but it is not content and so is
            // never flattened.
            if (drawAspect != kDrawAspectIcon) {
                contentObjectIds_.push_back(atom.exObjId);
                persistRef = atom.persistIdRef;
                content = true;
            }
            exObjId = atom.exObjId;
            atomSeen = true;
        } else if (child.type() == kCString && child.instance() == kProgIdInstance) {
            try {
                progId = readProgId(child);
            } catch (const IOException&) {
                // An unreadable ProgID leaves the object out of the map. Its content state is
                // kept, so it can still be flattened.
                continue;
            }
            // A package shows its own icon-like picture; it is never turned into a picture.
            if (atomSeen && drawAspect != kDrawAspectIcon && content && startsWith(progId, u"Package")) {
                content = false;
                // The last id in the list is this object's own, because content was set in the
                // same step that appended it.
                contentObjectIds_.pop_back();
            }
            progIdSeen = true;
        }
    }
    if (content)
        hasEmbeddedObjects_ = true;
    // Both the atom and the ProgID are needed for an entry. A repeated object id replaces the
    // earlier one.
    if (atomSeen && progIdSeen)
        embeddedObjects_[exObjId] = {-1, progId, false};
    if (!content || !settings.flattenEmbeddedObjects())
        return false;
    // Comes after the loop because removal makes the child positions invalid.
    removeContainer(position);
    // The storage's records stay in the record list. Since write goes by directory entries,
    // dropping this one keeps the storage out of the output unless another id names the same
    // object.
    persist_.remove(persistRef);
    return true;
}

std::u16string Document::readProgId(const Record& text) {
    if (text.length() > kMaxProgIdBytes)
        throw IOException(new DamagedFileDetail(u"ProgID too long"));
    std::uint8_t b[kMaxProgIdBytes];
    input_.seek(static_cast<std::int32_t>(text.bodyPosition()), 0);
    readExact(input_, b, text.length(), u"Error reading ProgID");
    // An odd last byte is dropped: 7 bytes give 3 characters.
    std::u16string id(text.length() / 2, u'\0');
    for (std::size_t i = 0; i < id.size(); ++i)
        id[i] = static_cast<char16_t>(le::u16(b + 2 * i));
    return id;
}

bool Document::hasFlattenedObjects() const {
    // The flag is set by optimizePictures, so the answer is false until that has run.
    return std::any_of(embeddedObjects_.begin(), embeddedObjects_.end(),
                       [](const auto& e) { return e.second.flattened; });
}

// ---- pictures ----

std::pair<double, double> Document::fitSlide(double slideWidth, double slideHeight, double screenWidth,
                                            double screenHeight) {
    // The slide height must not be zero, which readDrawing ensures for loaded slides. A 5760 x
    // 4320 slide has aspect 1.33; a 1920 x 1080 screen is wider, so the height limits it and the
    // result is 1440 x 1080. On a 1024 x 1280 screen the width limits it, giving 1024 x 768.
    const double aspect = slideWidth / slideHeight;
    if (screenWidth / screenHeight > aspect)
        return {aspect * screenHeight, screenHeight};
    return {screenWidth, screenWidth / aspect};
}

bool Document::shouldOptimizePicture(bool flatten, std::int32_t index, bool& keepLossless) const {
    // The index counts from 1, like the shapes' picture references. keepLossless is raised here
    // but never cleared, so the caller has to start it at false.
    const auto found = previews_.find(index);
    if (found == previews_.end())
        return true; // a plain picture
    const EmbeddedObject& object = *found->second;
    if (!object.flattened)
        keepLossless = true;
    // Previews of PDF documents are left alone while the objects stay.
    return flatten || !(startsWith(object.progId, u"AcroExch.Document.") ||
                        startsWith(object.progId, u"Acrobat Document"));
}

void Document::addProgressWork(qvng::IProgress& progress, Pictures& pictures) {
    // Summed in 64 bits and clipped to INT_MAX, because the progress interface takes an int.
    std::int64_t sum = 0;
    for (const auto& entry : storeEntries_)
        if (entry->isInUse())
            if (const Blip* blip = pictures.findBlip(*entry))
                sum += blip->totalSize();
    progress.addWork(static_cast<int>(std::min<std::int64_t>(sum, INT_MAX)), false);
}

bool Document::optimizePictures(Pictures& pictures, const ISettings& settings, qvng::IProgress& progress) {
    if (const auto exObjList = findExObjList()) {
        const bool flattened = scanEmbeddedObjects(*exObjList, settings);
        // The first shape that shows each object, found in one pass over the shapes.
        std::unordered_map<std::uint32_t, const ShapeProperties*> objectShapes;
        for (const auto& shape : shapes_)
            if (const auto id = shape->propertyValue(odraw::kPictureId))
                objectShapes.try_emplace(*id, shape.get());
        for (auto& [id, object] : embeddedObjects_)
            if (const auto shape = objectShapes.find(static_cast<std::uint32_t>(id)); shape != objectShapes.end())
                object.previewIndex = shape->second->blipIndex();
        if (flattened) {
            // A set keeps the test for each shape cheap however many objects there are.
            const std::unordered_set<std::uint32_t> content(contentObjectIds_.begin(), contentObjectIds_.end());
            for (const auto& shape : shapes_) {
                const auto id = shape->propertyValue(odraw::kPictureId);
                if (!id || !content.contains(*id))
                    continue;
                shape->flattenOleShape();
                embeddedObjects_[static_cast<std::int32_t>(*id)].flattened = true;
            }
        }
        // Rebuilt after the last insertion into the object map. The stored pointers stay valid
        // because std::map does not move its elements. The map runs by ascending id and
        // try_emplace keeps the first, so the lowest id wins; an index of 0 or less means no
        // preview.
        previews_.clear();
        for (const auto& [id, object] : embeddedObjects_)
            if (object.previewIndex > 0)
                previews_.try_emplace(object.previewIndex, &object);
    }

    const auto [fittedWidth, fittedHeight] =
        fitSlide(slideWidth_, slideHeight_, settings.screenWidth(), settings.screenHeight());
    // The negated form also catches NaN. A screen of 0 x 0 fits the slide to 0 x 0 and ends here;
    // true means that the user did not cancel.
    if (!(fittedWidth >= 1 && fittedHeight >= 1))
        return true; // no screen to fit into: the pictures stay as they are

    // Entries that share a picture record share its fate: the picture changes once, only when each
    // of them may change it, and losslessly when one keeps it as the preview of an object; the
    // others then take the first one's type, size and identifier.
    struct Use {
        bool allowed = true;
        bool keepLossless = false;
        const FileBlipStoreEntry* first = nullptr;
    };
    // Only pictures that shapes show are optimised: the store may list millions that none shows.
    std::unordered_map<const Blip*, Use> uses;
    // This pass only gathers verdicts, because a later entry can still veto a shared picture. If
    // entries 3 and 7 share one and 7 forbids the change, entry 3 must not have started it.
    for (std::size_t i = 0; i < storeEntries_.size(); ++i) {
        const FileBlipStoreEntry& entry = *storeEntries_[i];
        const Blip* blip = entry.isInUse() ? pictures.findBlip(entry) : nullptr;
        if (!blip || blip->shapes().empty())
            continue;
        Use& use = uses[blip];
        bool keepLossless = false;
        // The loop counts from 0 and store indices from 1, hence the added 1.
        if (!shouldOptimizePicture(settings.flattenEmbeddedObjects(), static_cast<std::int32_t>(i + 1), keepLossless))
            use.allowed = false;
        use.keepLossless = use.keepLossless || keepLossless;
        if (!use.first)
            use.first = &entry;
    }
    for (const auto& stored : storeEntries_) {
        FileBlipStoreEntry& entry = *stored;
        Blip* blip = entry.isInUse() ? pictures.findBlip(entry) : nullptr;
        // The lookup cannot fail: the tests before it are the ones that let a picture into the map
        // in the first pass.
        if (!blip || blip->shapes().empty() || !uses.at(blip).allowed)
            continue;
        const Use& use = uses.at(blip);
        // The first user comes earliest in the store, so the picture has already been optimised
        // when the others reach this branch. They take over its values only if it really changed.
        if (use.first != &entry) {
            if (blip->isChanged()) {
                entry.setBlipType(static_cast<std::uint8_t>(use.first->blipType()));
                entry.setSize(use.first->getSize());
                entry.setUid(use.first->getUid());
            }
            continue;
        }
        // Taken before optimising, which may change the size, so that the progress advances by the
        // amount addProgressWork counted.
        const std::uint32_t units = blip->totalSize();
        blip->optimize(entry, fittedWidth, fittedHeight, slideWidth_, slideHeight_, settings, progress,
                       use.keepLossless);
        // Cancelling stops between pictures. Those already optimised stay changed, and the rest
        // are untouched.
        if (progress.advance(static_cast<int>(std::min<std::uint32_t>(units, INT_MAX)), false))
            return false;
    }
    return true;
}

// ---- before saving ----

void Document::rebuildPictureStoreRecords() {
    // Each FBSE record takes the current body of its entry (same order), in place: a store may
    // list millions.
    const auto isStoreEntry = [](const Record& r) { return r.type() == odraw::kFBSE && !r.isContainer(); };
    // Each pair holds a record's index and its new length. The list serves twice, to match records
    // with entries and to set all lengths in one call.
    std::vector<std::pair<std::size_t, std::uint32_t>> lengths;
    for (std::size_t i = 0; i < records_.size(); ++i)
        if (isStoreEntry(records_[i]))
            lengths.emplace_back(i, FileBlipStoreEntry::kBodySize);
    // Matching by position holds only while there is one entry for each record, so a differing
    // count stops the save before any record is altered.
    if (lengths.size() != storeEntries_.size())
        throw IOException(new StringErrorDetail(u"Picture store changed unexpectedly"));
    for (std::size_t k = 0; k < lengths.size(); ++k) {
        FileBlipStoreEntry& entry = *storeEntries_[k];
        // The name must go before the record is given its fixed-size body, which has no room for
        // one.
        entry.clearName();
        Record& r = records_[lengths[k].first];
        r.setVersion(2);
        r.setInstance(entry.blipType());
        r.setReplacementBody(entry.body(), FileBlipStoreEntry::kBodySize);
    }
    // The output offsets are computed from these lengths, so this has to run before they are asked
    // for.
    records_.setAtomLengths(lengths);
}

void Document::writeBackShapes() {
    // Unchanged shapes are skipped, and this code leaves their records as they are. It has to run
    // before the document is written, since write works from the records and not from the shapes.
    for (const auto& shape : shapes_)
        if (shape->isChanged())
            shape->writeBack(records_);
}
