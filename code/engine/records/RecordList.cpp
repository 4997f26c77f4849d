/*
 * Keeps records in stream order as a flat list that stands for a tree, and corrects container
 * lengths when the list is edited. readTree appends a record with all it encloses, and
 * assignDepths then turns the lengths into depths. Parent lookups and edits rely on those depths,
 * so they come after it. records_ holds bare pointers to records owned by read_ or given_, and an
 * index from record to position is built on demand.
 */
#include "engine/records/RecordList.h"

#include "engine/errors/Exception.h"
#include "engine/streams/InputStream.h"

namespace {

[[noreturn]] void fail(const char16_t* what) {
    throw IOException(new DamagedFileDetail(what));
}

std::int64_t sizeOf(const Record& r) {
    return Record::kHeaderSize + std::int64_t(r.length());
}

void addToLength(Record& r, std::int64_t delta) {
    // Worked out in 64 bits, so that a result below 0 or too large for the 32-bit field is seen
    // instead of wrapping.
    const std::int64_t length = std::int64_t(r.length()) + delta;
    if (length < 0 || length > 0xFFFFFFFFll)
        fail(u"Container length overrun");
    r.setLength(static_cast<std::uint32_t>(length));
}

} // namespace

std::size_t RecordList::append(std::unique_ptr<Record> record) {
    given_.push_back(std::move(record));
    records_.push_back(given_.back().get());
    if (indexValid_)
        index_[records_.back()] = records_.size() - 1;
    return records_.size() - 1;
}

Record& RecordList::appendRead(InputStream& stream, std::optional<std::uint32_t> position) {
    // records_ takes the address of this element, so read_ must not move its elements as it grows.
    Record& r = read_.emplace_back();
    try {
        if (position)
            r.readHeaderAt(stream, *position);
        else
            r.readHeader(stream);
    } catch (...) {
        read_.pop_back();
        throw;
    }
    records_.push_back(&r);
    if (indexValid_)
        index_[&r] = records_.size() - 1;
    return r;
}

std::optional<std::size_t> RecordList::indexOf(const Record& record) const {
    if (!indexValid_) {
        index_.clear();
        for (std::size_t i = 0; i < records_.size(); ++i)
            index_[records_[i]] = i;
        indexValid_ = true;
    }
    auto it = index_.find(&record);
    if (it == index_.end())
        return std::nullopt;
    return it->second;
}

std::size_t RecordList::readTree(InputStream& stream, std::uint32_t position) {
    // Every record must end inside the stream: what a length past its end would make the writers
    // copy (or size their output by) is refused before anything is written.
    stream.seek(0, 2);
    const std::uint64_t streamEnd = stream.tell();
    auto read = [&](std::optional<std::uint32_t> at) -> const Record& {
        const Record& r = appendRead(stream, at);
        if (r.bodyEnd() > streamEnd)
            fail(u"Record length overrun");
        return r;
    };
    const std::size_t start = records_.size();
    const Record* last = &read(position);
    // What the records read so far leave of the first record's body.
    std::int64_t remaining = last->isContainer() ? last->length() : 0;
    // Containers take off only their header, since their contents are read next and take off the
    // rest. With 28 bytes holding a container of one 4-byte atom and then an empty atom, remaining
    // goes 28, 20, 8, 0.
    while (remaining > 0) {
        // A container's contents start where the stream already is; only an atom's body has to be
        // skipped.
        if (!last->isContainer())
            stream.seek(static_cast<std::int32_t>(last->bodyEnd()), 0);
        last = &read(std::nullopt);
        remaining -= Record::kHeaderSize;
        if (!last->isContainer())
            remaining -= last->length();
    }
    // Below 0, the last record reaches past the end of the first. Lengths of inner containers are
    // not compared with their contents here; assignDepths does that.
    if (remaining != 0)
        fail(u"Record length overrun");
    return start;
}

std::size_t RecordList::assignDepths(std::size_t position, std::int32_t depth) {
    Record& top = at(position);
    top.setDepth(depth);
    if (!top.isContainer())
        return position;
    // What is left of each open container, the outermost first.
    std::vector<std::int64_t> open{top.length()};
    std::size_t i = position;
    while (!open.empty()) {
        if (open.back() == 0) {
            open.pop_back();
            continue;
        }
        if (i + 1 >= records_.size())
            break;
        Record& r = *records_[++i];
        // A nested container is charged to its parent whole, then gets an entry of its own in
        // open.
        open.back() -= sizeOf(r);
        if (open.back() < 0)
            fail(u"Container length overrun");
        const std::int32_t level = depth + static_cast<std::int32_t>(open.size());
        r.setDepth(level);
        if (r.isContainer()) {
            // Only containers are limited, so an atom may sit one level below kMaxDepth.
            if (level > kMaxDepth)
                fail(u"Containers nested too deeply");
            open.push_back(r.length());
        }
    }
    return i;
}

std::optional<std::size_t> RecordList::parent(std::size_t position) const {
    const std::int32_t d = at(position).depth();
    for (std::size_t i = position; i-- > 0;)
        if (records_[i]->depth() < d)
            return records_[i]->isContainer() ? std::optional<std::size_t>(i) : std::nullopt;
    return std::nullopt;
}

std::optional<std::size_t> RecordList::container(std::size_t position) const {
    if (at(position).isContainer())
        return position;
    return parent(position);
}

std::size_t RecordList::lastOf(std::size_t position) const {
    const Record& r = at(position);
    std::size_t last = position;
    if (r.isContainer())
        while (last + 1 < records_.size() && records_[last + 1]->depth() > r.depth())
            ++last;
    return last;
}

// depth is where the record sits or will sit, so this also serves an insertion. Walking back from
// position, siblings and their contents are skipped and depth drops at each ancestor: with depths
// 1, 2, 3, 3 and position 3, record 1 and then record 0 take delta.
void RecordList::adjustAncestors(std::size_t position, std::int32_t depth, std::int64_t delta) {
    for (std::size_t i = position; depth > 1 && i-- > 0;) {
        Record& r = *records_[i];
        if (r.depth() >= depth)
            continue;
        if (!r.isContainer())
            return; // depths that do not describe a tree: nothing encloses the record
        addToLength(r, delta);
        depth = r.depth();
    }
}

void RecordList::addToEnclosing(std::size_t position, std::int64_t delta) {
    adjustAncestors(position, at(position).depth(), delta);
}

void RecordList::insert(std::size_t position, std::unique_ptr<Record> record, std::int32_t depth) {
    std::vector<std::unique_ptr<Record>> one;
    one.push_back(std::move(record));
    replaceAtoms(position, 0, std::move(one), depth);
}

void RecordList::removeAtom(std::size_t position, bool adjust) {
    const Record& r = at(position);
    if (adjust)
        adjustAncestors(position, r.depth(), -sizeOf(r));
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(position));
    changed();
}

std::size_t RecordList::removeContainer(std::size_t position) {
    const Record& r = at(position);
    const std::size_t last = lastOf(position);
    // Taking off the container's own size covers its contents too, as its length includes them.
    adjustAncestors(position, r.depth(), -sizeOf(r));
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(position),
                   records_.begin() + static_cast<std::ptrdiff_t>(last + 1));
    changed();
    return last + 1 - position;
}

// lengths must be sorted by position without repeats: an entry already passed never matches, and
// the ones after it are not applied either. One pass over the list serves all of them, and depths
// must be set before.
void RecordList::setAtomLengths(const std::vector<std::pair<std::size_t, std::uint32_t>>& lengths) {
    // The containers enclosing the current record, outermost first: in pre-order, a container is
    // closed as soon as a record at its depth or above it comes.
    std::vector<Record*> open;
    auto next = lengths.begin();
    for (std::size_t i = 0; i < records_.size() && next != lengths.end(); ++i) {
        Record& r = *records_[i];
        while (!open.empty() && open.back()->depth() >= r.depth())
            open.pop_back();
        if (next->first == i) {
            const std::int64_t delta = std::int64_t(next->second) - r.length();
            r.setLength(next->second);
            for (Record* c : open)
                addToLength(*c, delta);
            ++next;
        }
        if (r.isContainer())
            open.push_back(&r);
    }
}

void RecordList::replaceAtoms(std::size_t position, std::size_t count,
                              std::vector<std::unique_ptr<Record>> records, std::int32_t depth) {
    // Written as a subtraction so that position + count cannot overflow. position may equal the
    // list size with count 0, which adds at the end.
    if (position > records_.size() || count > records_.size() - position)
        throw std::out_of_range("invalid vector subscript");
    std::int64_t delta = 0;
    for (std::size_t i = position; i < position + count; ++i)
        delta -= sizeOf(*records_[i]);
    std::vector<Record*> added;
    for (auto& r : records) {
        // Replacing an atom of 20 bytes by two of 4 gives -28 + 12 + 12 = -4.
        delta += sizeOf(*r);
        r->setDepth(depth);
        added.push_back(r.get());
        given_.push_back(std::move(r));
    }
    // Comes before the list changes: a length out of range throws while records_ is still whole.
    adjustAncestors(position, depth, delta);
    const auto at = records_.begin() + static_cast<std::ptrdiff_t>(position);
    records_.erase(at, at + static_cast<std::ptrdiff_t>(count));
    records_.insert(records_.begin() + static_cast<std::ptrdiff_t>(position), added.begin(), added.end());
    changed();
}
