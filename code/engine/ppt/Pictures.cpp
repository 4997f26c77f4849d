#include "engine/ppt/Pictures.h"

#include <algorithm>
#include <functional>

#include "engine/errors/Exception.h"
#include "engine/officedrawing/Blip.h"
#include "engine/officedrawing/FileBlipStoreEntry.h"
#include "engine/ole/OLEStreamOutputStream.h"
#include "engine/ppt/Document.h"
#include "engine/streams/BufferedOutputStream.h"

namespace {

[[noreturn]] void damagedLayout() {
    throw IOException(new DamagedFileDetail(u"Picture record runs past its place in the Pictures stream"));
}

} // namespace

Pictures::Pictures(OLEStorage& source) : Stream(u"Pictures"), input_(oleStream()) {
    try {
        open(source);
    } catch (const IOException&) {
        // No "Pictures" stream: a presentation without pictures.
    }
}

Pictures::~Pictures() = default;

void Pictures::load(Document& document) {
    if (!isOpen())
        return;
    StoreEntryList& entries = document.pictureStoreEntries();
    // The entries in use by the offset of their picture, and then their own position: entries of
    // one offset share its picture.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> byOffset;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i]->isInUse())
            byOffset.emplace_back(entries[i]->getDelayOffset(), static_cast<std::uint32_t>(i));
    std::sort(byOffset.begin(), byOffset.end());
    // Records of a sound stream lie inside it and apart: each is written once, and all of them add
    // up to no more than the stream.
    std::uint64_t previousEnd = 0;
    for (std::size_t first = 0, next = 0; first < byOffset.size(); first = next) {
        const std::uint32_t offset = byOffset[first].first;
        while (next < byOffset.size() && byOffset[next].first == offset)
            ++next;
        auto blip = std::make_unique<Blip>();
        std::uint32_t size = 0;
        try {
            size = blip->readHeader(input_, offset);
        } catch (const IOException&) {
            continue; // nothing readable at its offset
        }
        if (offset < previousEnd)
            damagedLayout();
        previousEnd = std::uint64_t(offset) + size;
        for (std::size_t k = first; k < next; ++k)
            entries[byOffset[k].second]->setBlip(blip.get());
        blips_.push_back(std::move(blip));
    }
    if (previousEnd > oleStream().inputSize())
        damagedLayout();
    matchByIdentifier(entries);
    // Shapes join the picture of their entry: every shape of a shared picture then counts for its
    // crop and size.
    linkShapesToStore(entries, document.shapes());
}

void Pictures::matchByIdentifier(StoreEntryList& entries) {
    if (std::none_of(entries.begin(), entries.end(), [](const auto& e) { return e->isInUse() && !e->blip(); }))
        return;
    const auto uidOf = [](const FileBlipStoreEntry& entry) {
        Blip::Uid uid;
        std::copy_n(entry.getUid(), uid.size(), uid.begin());
        return uid;
    };
    // The picture each identifier confirms, null when it confirms several: sorted by identifier.
    std::vector<std::pair<Blip::Uid, Blip*>> confirmed;
    for (const auto& entry : entries)
        if (Blip* blip = entry->isInUse() ? entry->blip() : nullptr; blip && blip->matchesUid(entry->getUid()))
            confirmed.emplace_back(uidOf(*entry), blip);
    std::sort(confirmed.begin(), confirmed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < confirmed.size(); ++i) {
        if (kept > 0 && confirmed[kept - 1].first == confirmed[i].first) {
            if (confirmed[kept - 1].second != confirmed[i].second)
                confirmed[kept - 1].second = nullptr;
            continue;
        }
        confirmed[kept++] = confirmed[i];
    }
    confirmed.resize(kept);
    for (const auto& entry : entries) {
        if (!entry->isInUse() || entry->blip())
            continue;
        const Blip::Uid uid = uidOf(*entry);
        const auto it = std::lower_bound(confirmed.begin(), confirmed.end(), uid,
                                         [](const auto& c, const Blip::Uid& u) { return c.first < u; });
        if (it != confirmed.end() && it->first == uid && it->second)
            entry->setBlip(it->second);
    }
}

Blip* Pictures::findBlip(const FileBlipStoreEntry& entry) const { return entry.blip(); }

void Pictures::write(OLEStorage& output, Document& document) {
    create(output);
    // Sized first to what every picture would take (a record may only get shorter on the way), so
    // that a large stream goes to its temporary file at once instead of growing in memory.
    std::uint64_t most = 0;
    for (const auto& blip : blips_)
        most += blip->totalSize();
    if (most > 0xFFFFFFFFu)
        throw IOException(new StringErrorDetail(u"Pictures stream too large"));
    oleStream().setOutputSize(static_cast<std::uint32_t>(most));
    OLEStreamOutputStream stream(*this);
    BufferedOutputStream out(&stream);
    std::uint64_t offset = 0;
    // Entries that find the same picture (their foDelay was the same) share its one record; equal
    // identifiers and sizes alone do not make pictures the same. Where each picture went, by
    // picture (ordered by address; no record starts at the highest offset).
    constexpr std::uint32_t kNotWritten = 0xFFFFFFFF;
    std::vector<std::pair<const Blip*, std::uint32_t>> written;
    written.reserve(blips_.size());
    for (const auto& blip : blips_)
        written.emplace_back(blip.get(), kNotWritten);
    const auto byPicture = [](const auto& a, const auto& b) { return std::less<const Blip*>()(a.first, b.first); };
    std::sort(written.begin(), written.end(), byPicture);
    for (const auto& entry : document.pictureStoreEntries()) {
        Blip* blip = entry->isInUse() ? findBlip(*entry) : nullptr;
        const auto place = std::lower_bound(written.begin(), written.end(), std::pair<const Blip*, std::uint32_t>{blip, 0},
                                            byPicture);
        if (!blip || place == written.end() || place->first != blip) {
            // Its old offset would name some other picture of the new stream.
            entry->setDelayOffset(FileBlipStoreEntry::kNoDelay);
            continue;
        }
        if (place->second != kNotWritten) {
            entry->setDelayOffset(place->second);
            entry->setSize(blip->totalSize());
            continue;
        }
        blip->write(*entry, out, true);
        entry->setDelayOffset(static_cast<std::uint32_t>(offset));
        place->second = static_cast<std::uint32_t>(offset);
        offset += blip->totalSize();
    }
    out.flush();
    oleStream().setOutputSize(static_cast<std::uint32_t>(offset));
}
