/*
 * Keeps the table from persist ids to stream offsets and record indices, and writes it back as one
 * atom. entries_ holds the insertion order and positions_ the place of each id in it, so erasing
 * an entry must be followed by reindex. Both runs and write take their order from byId, which is
 * how offsets and group headers stay matched. Pointers from find and byId hold only until entries_
 * changes.
 */
#include "engine/ppt/PersistDirectory.h"

#include <algorithm>

#include "engine/records/LittleEndian.h"
#include "engine/streams/OutputStream.h"

void PersistDirectory::add(std::uint32_t id, std::uint32_t offset) {
    // The size before the push is the new entry's position.
    if (positions_.emplace(id, entries_.size()).second)
        entries_.push_back({id, offset, 0, -1});
}

PersistEntry* PersistDirectory::find(std::uint32_t id) {
    auto it = positions_.find(id);
    return it == positions_.end() ? nullptr : &entries_[it->second];
}

// An entry whose object was not read gives -1.
std::int32_t PersistDirectory::remove(std::uint32_t id) {
    auto it = positions_.find(id);
    if (it == positions_.end())
        return 0;
    const std::int32_t index = entries_[it->second].recordIndex;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(it->second));
    reindex();
    return index;
}

void PersistDirectory::reindex() {
    positions_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i)
        positions_[entries_[i].id] = i;
}

std::vector<const PersistEntry*> PersistDirectory::byId() const {
    std::vector<const PersistEntry*> sorted;
    sorted.reserve(entries_.size());
    for (const PersistEntry& e : entries_)
        sorted.push_back(&e);
    std::sort(sorted.begin(), sorted.end(),
              [](const PersistEntry* a, const PersistEntry* b) { return a->id < b->id; });
    return sorted;
}

std::vector<PersistDirectory::Run> PersistDirectory::runs() const {
    std::vector<Run> out;
    for (const PersistEntry* e : byId()) {
        // Ids 1, 2, 3, 7 give the runs {1, 3} and {7, 1}. 5,000 consecutive ids from 1 are split
        // into {1, 4095} and {4096, 905}.
        if (!out.empty() && out.back().first + out.back().length == e->id && out.back().length < kMaxRun)
            ++out.back().length;
        else
            out.push_back({e->id, 1});
    }
    return out;
}

std::size_t PersistDirectory::groupCount() const {
    return runs().size();
}

std::uint32_t PersistDirectory::groupHeader(std::size_t group) const {
    // A group of 0 or past the last one makes at() throw. First id 1 with length 3 packs to
    // 0x00300001.
    const Run run = runs().at(group - 1);
    return (run.first & kMaxId) | (run.length << 20);
}

void PersistDirectory::write(trmaengine::OutputStream& out) {
    const std::vector<Run> groups = runs();
    const std::vector<const PersistEntry*> sorted = byId();
    // Eight header bytes, then four per group and per id: ids 1, 2, 3, 7 take 32 bytes, with 24 in
    // the length field.
    std::vector<std::uint8_t> atom(8 + 4 * (groups.size() + sorted.size()));
    le::put16(atom.data(), 0);
    le::put16(atom.data() + 2, kPersistDirectoryAtom);
    le::put32(atom.data() + 4, static_cast<std::uint32_t>(atom.size() - 8));
    std::uint8_t* p = atom.data() + 8;
    // Runs on across the groups without restarting, since they cover the sorted ids in the same
    // order.
    std::size_t next = 0;
    for (const Run& run : groups) {
        le::put32(p, (run.first & kMaxId) | (run.length << 20));
        p += 4;
        for (std::uint32_t k = 0; k < run.length; ++k, p += 4)
            le::put32(p, sorted[next++]->writtenOffset);
        // Ends as the greatest id, because the runs ascend; an empty directory leaves it
        // unchanged.
        highestId_ = run.first + run.length - 1;
    }
    out.write(atom.data(), static_cast<std::uint32_t>(atom.size()));
}

// Removing 3 records at position 10 drops an entry with index 11, moves index 15 to 12 and leaves
// -1 alone.
void PersistDirectory::recordsRemoved(std::size_t position, std::size_t count) {
    std::erase_if(entries_, [&](const PersistEntry& e) {
        return e.recordIndex >= 0 && std::size_t(e.recordIndex) >= position &&
               std::size_t(e.recordIndex) < position + count;
    });
    for (PersistEntry& e : entries_)
        if (e.recordIndex >= 0 && std::size_t(e.recordIndex) >= position + count)
            e.recordIndex -= static_cast<std::int32_t>(count);
    reindex();
}
