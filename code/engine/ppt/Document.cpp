/*
 * Turns the source stream into a record list and back. Loading follows the edit chain to fill the
 * persist directory, then swaps each entry's source offset for the index of its root record;
 * writing turns those indices into new offsets. Record lengths decide every position in the
 * output, so edits to the records must be finished before an offset is asked for or the stream is
 * written. The source has to stay readable until then, because unchanged bodies are copied from
 * it.
 */
#include "engine/ppt/Document.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/errors/Exception.h"
#include "engine/officedrawing/FileBlipStoreEntry.h"
#include "engine/officedrawing/ShapeProperties.h"
#include "engine/ole/OLEStreamOutputStream.h"
#include "engine/records/ExactIO.h"
#include "engine/records/LittleEndian.h"
#include "engine/streams/BufferedOutputStream.h"

namespace {

constexpr const char16_t* kBadUserEdit = u"Error reading User Edit Atom";
constexpr const char16_t* kBadDirectory = u"Error reading Persistent Directory";

[[noreturn]] void fail(const char16_t* what) {
    throw IOException(new StringErrorDetail(what));
}

[[noreturn]] void damaged(const char16_t* what) {
    throw IOException(new DamagedFileDetail(what));
}

// Fields of the user edit atom ([MS-PPT] 2.3.3) by offset.
constexpr std::size_t kOffsetLastEdit = 8;
constexpr std::size_t kOffsetPersistDirectory = 12;
constexpr std::size_t kDocPersistIdRef = 16;
constexpr std::size_t kPersistIdSeed = 20;

// Sizes are summed in 64 bits and narrowed here, so a total past 0xFFFFFFFF fails instead of
// wrapping to a small, wrong offset.
std::uint32_t checked32(std::uint64_t value) {
    if (value > 0xFFFFFFFFu)
        fail(u"Presentation too large");
    return static_cast<std::uint32_t>(value);
}

} // namespace

// The input reader is tied to the base class's stream before that stream is opened, so nothing may
// be read in the initialisers.
Document::Document(OLEStorage& source) : Stream(u"PowerPoint Document"), input_(oleStream()) {
    open(source);
}

// Out of line: the shapes and store entries are complete types here.
Document::~Document() = default;

bool Document::load(std::uint32_t offsetToCurrentEdit) {
    // The steps depend on each other: the directory supplies the offsets for the records, and the
    // drawing is built from the records. A false return leaves the record list unread.
    readEditChain(offsetToCurrentEdit);
    if (!firstObjectIsDocument())
        return false;
    readRecords();
    readDrawing();
    return true;
}

void Document::readEditChain(std::uint32_t offset) {
    // An offset of 0 names no edit at all: nothing to carry over.
    if (offset == 0)
        damaged(kBadUserEdit);
    std::unordered_set<std::uint32_t> visited;
    bool newest = true;
    while (offset != 0) {
        // An edit is noted before its predecessor is looked up, so one that names itself is caught
        // too. With edits 900 -> 500 -> 900, the second 900 is found in the set. An offset of 0 is
        // never inserted and ends the walk.
        visited.insert(offset);
        Record header;
        header.readHeaderAt(input_, offset);
        if (header.type() != kUserEditAtom || header.length() < kUserEditSize)
            damaged(kBadUserEdit);
        std::array<std::uint8_t, kUserEditSize> atom;
        readExact(input_, atom.data(), kUserEditSize, kBadUserEdit);
        if (newest)
            userEdit_ = atom;
        newest = false;
        // Directories are visited newest first, so the first offset met for an id belongs to its
        // current version.
        readPersistDirectory(le::u32(atom.data() + kOffsetPersistDirectory));
        offset = le::u32(atom.data() + kOffsetLastEdit);
        if (visited.count(offset))
            damaged(u"Loop detected in Persistent Directory");
    }
    // The output has a single edit, so the link to an earlier one is cut.
    le::put32(userEdit_.data() + kOffsetLastEdit, 0);
    le::put32(userEdit_.data() + kDocPersistIdRef, 1);
    if (persist_.count() == 0)
        damaged(kBadDirectory);
}

void Document::readPersistDirectory(std::uint32_t offset) {
    Record header;
    header.readHeaderAt(input_, offset);
    if (header.type() != PersistDirectory::kPersistDirectoryAtom)
        damaged(kBadDirectory);
    std::uint32_t consumed = 0;
    std::vector<std::uint8_t> offsets;
    while (consumed < header.length()) {
        std::uint8_t group[4];
        readExact(input_, group, 4, kBadDirectory);
        consumed += 4;
        const std::uint32_t word = le::u32(group);
        // The top 12 bits hold the count and the low 20 bits the first id. The word 0x00300005
        // announces three offsets, for ids 5, 6 and 7. A group without offsets is skipped.
        const std::uint32_t count = word >> 20;
        if (count == 0)
            continue;
        // The offsets of a group must lie inside the directory.
        if (std::uint64_t(consumed) + 4ull * count > header.length())
            damaged(kBadDirectory);
        offsets.resize(4 * std::size_t(count));
        readExact(input_, offsets.data(), 4 * count, kBadDirectory);
        consumed += 4 * count;
        for (std::uint32_t k = 0; k < count; ++k) {
            const std::uint32_t id = ((word & PersistDirectory::kMaxId) + k) & PersistDirectory::kMaxId;
            // Ids count from 1; an id of 0 has no place in the written directory.
            if (id == 0)
                damaged(kBadDirectory);
            persist_.add(id, le::u32(offsets.data() + 4 * k));
        }
    }
}

bool Document::firstObjectIsDocument() {
    Record header;
    // Entry 0 exists because readEditChain rejects an empty directory.
    header.readHeaderAt(input_, persist_.entry(0).offset);
    return header.type() == kDocumentContainer;
}

void Document::readRecords() {
    // Ids that name one offset share its object (LibreOffice writes such). The objects of a sound
    // stream lie apart, so together they are no larger than it; objects inside each other would
    // be read and written as often.
    std::unordered_map<std::uint32_t, std::int32_t> atOffset;
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < persist_.count(); ++i) {
        PersistEntry& entry = persist_.entry(i);
        // One lookup both finds an earlier object and reserves a slot for a new one. The 0 is a
        // placeholder that is overwritten once the tree has been read.
        const auto [object, added] = atOffset.try_emplace(entry.offset, 0);
        if (!added) {
            entry.recordIndex = object->second;
            continue;
        }
        const std::size_t first = records_.readTree(input_, entry.offset);
        entry.recordIndex = object->second = static_cast<std::int32_t>(first);
        // Checked after each object so that a damaged directory stops early. In a stream of 1000
        // bytes, objects of 600 and 500 bytes add up to 1100 and must overlap.
        total += Record::kHeaderSize + std::uint64_t(records_[first].length());
        if (total > oleStream().inputSize())
            damaged(u"Persistent objects overlap");
        records_.assignDepths(first, 1);
    }
}

void Document::removeContainer(std::size_t position) {
    // Removing records moves the later ones down, so the directory has to follow in the same step;
    // otherwise its entries would point at the wrong records.
    const std::size_t removed = records_.removeContainer(position);
    persist_.recordsRemoved(position, removed);
}

std::uint32_t Document::newPersistDirectoryOffset() const {
    std::uint64_t sum = 0;
    // An object shared by several ids is counted once, just as write stores it once. Objects with
    // lengths 100 and 200 give 108 + 208 = 316.
    std::unordered_set<std::int32_t> objects;
    for (const PersistEntry& e : persist_.entries())
        if (objects.insert(e.recordIndex).second)
            sum += Record::kHeaderSize + std::uint64_t(records_.at(static_cast<std::size_t>(e.recordIndex)).length());
    return checked32(sum);
}

std::uint32_t Document::newUserEditOffset() const {
    // The directory takes an 8-byte header, 4 bytes for each group and 4 for each entry. Starting
    // at 316 with one group of two entries, it ends at 336.
    return checked32(std::uint64_t(newPersistDirectoryOffset()) + 8 +
                     4 * (persist_.groupCount() + persist_.count()));
}

void Document::write(OLEStorage& output) {
    const std::uint32_t directoryOffset = newPersistDirectoryOffset();
    create(output);
    // The full size is announced before the first byte is written, and compared with the real
    // position at the end.
    const std::uint32_t size = checked32(std::uint64_t(newUserEditOffset()) + Record::kHeaderSize + kUserEditSize);
    oleStream().setOutputSize(size);
    OLEStreamOutputStream stream(*this);
    BufferedOutputStream out(&stream);
    std::vector<std::size_t> order(persist_.count());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Indices are sorted rather than the entries, so the directory keeps its own order.
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return persist_.entry(a).id < persist_.entry(b).id; });
    // Where each object went, by record index: ids that share one are given its one place.
    std::unordered_map<std::int32_t, std::uint32_t> written;
    std::uint64_t offset = 0;
    for (std::size_t i : order) {
        PersistEntry& entry = persist_.entry(i);
        if (const auto same = written.find(entry.recordIndex); same != written.end()) {
            entry.writtenOffset = same->second;
            continue;
        }
        std::size_t at = static_cast<std::size_t>(entry.recordIndex);
        Record& object = records_.at(at);
        entry.writtenOffset = checked32(offset);
        written.emplace(entry.recordIndex, entry.writtenOffset);
        offset += Record::kHeaderSize + std::uint64_t(object.length());
        object.write(out, input_, true);
        if (!object.isContainer())
            continue;
        // The records inside follow the container; their sizes add up to its length.
        std::int64_t left = object.length();
        // The walk relies on pre-order and counts down the bytes still owed. A length of 40 with
        // records of 12 and 28 bytes goes 40, 28, 0. The counter is signed so that an overshoot
        // shows as a negative rest and fails below.
        while (left > 0) {
            if (++at >= records_.size())
                fail(u"Record length overrun");
            left -= records_[at].write(out, input_, true);
        }
        if (left != 0)
            fail(u"Record length overrun");
    }
    // The directory has to wait until the loop has given each entry its written offset.
    persist_.write(out);

    std::uint8_t header[8];
    le::put16(header, 0);
    le::put16(header + 2, kUserEditAtom);
    le::put32(header + 4, kUserEditSize);
    std::array<std::uint8_t, kUserEditSize> atom = userEdit_;
    le::put32(atom.data() + kOffsetPersistDirectory, directoryOffset);
    le::put32(atom.data() + kPersistIdSeed, persist_.highestId());
    out.write(header, sizeof header);
    out.write(atom.data(), kUserEditSize);
    // Buffered bytes must reach the stream before its position can be compared with the announced
    // size.
    out.flush();
    if (oleStream().outputPosition() != size)
        fail(u"Record length overrun");
}
