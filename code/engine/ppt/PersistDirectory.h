// The persist directory of a PowerPoint 97-2003 presentation ([MS-PPT] 2.3.4): for every
// persistence id the stream offset of the object's newest version and, once read, the position of
// its top-level record in the Document's record list. Written back as one directory in which the
// ids form runs of consecutive ids.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace trmaengine {
class OutputStream;
}

// Ids that name the same offset share one object: the same record index, written once at one
// offset.
struct PersistEntry {
    std::uint32_t id = 0;
    std::uint32_t offset = 0;
    std::uint32_t writtenOffset = 0; // where the object is written, set while writing
    std::int32_t recordIndex = -1;   // -1 until the object is read
};

class PersistDirectory {
public:
    static constexpr std::uint16_t kPersistDirectoryAtom = 0x1772;
    static constexpr std::uint32_t kMaxId = 0xFFFFF; // 20 bits
    static constexpr std::uint32_t kMaxRun = 0xFFF;  // 12 bits of count in a group header

    // Appends the entry unless the id is there already (a newer version was read first).
    void add(std::uint32_t id, std::uint32_t offset);
    PersistEntry* find(std::uint32_t id);
    // The removed entry's record index; 0 when there is no such entry.
    std::int32_t remove(std::uint32_t id);
    std::size_t count() const { return entries_.size(); }
    // A copy of the entries in the order they were added.
    std::vector<PersistEntry> entries() const { return entries_; }
    PersistEntry& entry(std::size_t i) { return entries_[i]; }

    // Runs of consecutive ids, in ascending order; a run longer than a group header can count is
    // split. Groups are numbered from 1; the header holds the first id in bits 0-19 and the run's
    // length in bits 20-31.
    std::size_t groupCount() const;
    std::uint32_t groupHeader(std::size_t group) const;
    // The directory atom: one group header per run, then per id its written offset.
    void write(trmaengine::OutputStream& out);
    // The last id written (0 before writing).
    std::uint32_t highestId() const { return highestId_; }

    // Keeps the record indices right when records are removed from the list. Entries whose record
    // was removed leave the directory: their object no longer exists.
    void recordsRemoved(std::size_t position, std::size_t count);

private:
    struct Run {
        std::uint32_t first;
        std::uint32_t length;
    };
    std::vector<Run> runs() const;
    std::vector<const PersistEntry*> byId() const;
    void reindex();

    std::vector<PersistEntry> entries_;
    std::unordered_map<std::uint32_t, std::size_t> positions_;
    std::uint32_t highestId_ = 0;
};
