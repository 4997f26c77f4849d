// The records of one stream or one drawing as a flat list in stream order, pre-order: a container,
// then everything inside it, then its next sibling. Nesting is told by the records' depths
// (assignDepths), which every structural operation below relies on; lengths are kept consistent:
// a container's length is the sum of 8 + length over its direct children.
//
// Records are owned by the list and keep their addresses as long as the list lives (a record taken
// out of it is kept until then). Records read from a stream are held in blocks, not one
// allocation each: a stream may hold millions. Everything read from a file is checked: children
// that run past their container, and nesting deeper than kMaxDepth, throw IOException; the walks
// never leave the list.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/records/Record.h"

class InputStream;

class RecordList {
public:
    static constexpr std::int32_t kMaxDepth = 128;

    RecordList() = default;
    RecordList(const RecordList&) = delete;
    RecordList& operator=(const RecordList&) = delete;

    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    Record& operator[](std::size_t position) const { return *records_[position]; }
    // Throws std::out_of_range.
    Record& at(std::size_t position) const { return *records_.at(position); }
    std::size_t append(std::unique_ptr<Record> record);
    // The position of a record of this list.
    std::optional<std::size_t> indexOf(const Record& record) const;

    // Reads the record whose header is at position and, for a container, every record inside it
    // (atoms' bodies are stepped over), appending them; returns the position of the first. Throws
    // IOException "Record length overrun" when what is inside runs past the record's end, or any
    // record past the end of the stream.
    std::size_t readTree(InputStream& stream, std::uint32_t position);
    // Gives the record at position the depth, and every record inside it (a container) one more
    // per level; returns the position of its last record. Throws IOException "Container length
    // overrun" when a container's children run past its end.
    std::size_t assignDepths(std::size_t position, std::int32_t depth);

    // The container directly enclosing the record at position; none at the top.
    std::optional<std::size_t> parent(std::size_t position) const;
    // The record itself when it is a container, else its parent.
    std::optional<std::size_t> container(std::size_t position) const;
    // The last record inside the container at position (the position itself for an atom).
    std::size_t lastOf(std::size_t position) const;
    // Adds delta to the length of every container enclosing the record at position.
    void addToEnclosing(std::size_t position, std::int64_t delta);

    // Inserts the record before position at the given depth (its parent is the nearest preceding
    // record of a lower depth); every enclosing container grows by 8 + its length.
    void insert(std::size_t position, std::unique_ptr<Record> record, std::int32_t depth);
    // Removes the atom at position; with adjust, every enclosing container shrinks by 8 + its length.
    void removeAtom(std::size_t position, bool adjust);
    // Removes the container at position with everything inside it; every enclosing container
    // shrinks by its 8 + length. Returns the number of records removed.
    std::size_t removeContainer(std::size_t position);
    // Gives the atoms at the positions (ascending) their new lengths, every enclosing container
    // changing by the difference: one pass over the list however many atoms change.
    void setAtomLengths(const std::vector<std::pair<std::size_t, std::uint32_t>>& lengths);
    // Replaces count sibling atoms at position by the given records at the given depth, changing
    // the enclosing containers once by the difference of their sizes.
    void replaceAtoms(std::size_t position, std::size_t count, std::vector<std::unique_ptr<Record>> records,
                      std::int32_t depth);

private:
    // Adds delta to every container enclosing a record of the given depth at position.
    void adjustAncestors(std::size_t position, std::int32_t depth, std::int64_t delta);
    void changed() { indexValid_ = false; }
    // Reads a header at position (or where the stream is) into a new last record.
    Record& appendRead(InputStream& stream, std::optional<std::uint32_t> position);

    std::vector<Record*> records_;
    std::deque<Record> read_;                    // read from a stream
    std::vector<std::unique_ptr<Record>> given_; // given to the list
    mutable std::unordered_map<const Record*, std::size_t> index_;
    mutable bool indexValid_ = false;
};
