#include "engine/ppt/Pictures.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "engine/errors/Exception.h"
#include "engine/officedrawing/Blip.h"
#include "engine/officedrawing/FileBlipStoreEntry.h"
#include "engine/officedrawing/ShapeProperties.h"
#include "engine/ole/OLEStreamOutputStream.h"
#include "engine/ppt/Document.h"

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
    std::unordered_map<std::uint32_t, Blip*> atOffset;
    for (const auto& entry : entries) {
        if (!entry->isInUse())
            continue;
        const std::uint32_t offset = entry->getDelayOffset();
        if (const auto known = atOffset.find(offset); known != atOffset.end()) {
            entry->setBlip(known->second);
            continue;
        }
        auto blip = std::make_unique<Blip>();
        try {
            blip->readHeader(input_, offset);
        } catch (const IOException&) {
            continue; // nothing readable at its offset
        }
        entry->setBlip(blip.get());
        atOffset.emplace(offset, blip.get());
        blips_.push_back(std::move(blip));
    }
    matchByIdentifier(entries);
    // Shapes join the picture of their entry: every shape of a shared picture then counts for its
    // crop and size.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Blip* blip = entries[i]->isInUse() ? entries[i]->blip() : nullptr;
        if (!blip)
            continue;
        for (const auto& shape : document.shapes())
            if (shape->showsBlip(static_cast<std::int32_t>(i + 1)))
                blip->addShape(shape.get());
    }
}

void Pictures::matchByIdentifier(StoreEntryList& entries) {
    // The picture each identifier confirms, null when it confirms several.
    std::map<Blip::Uid, Blip*> confirmed;
    for (const auto& entry : entries) {
        Blip* blip = entry->isInUse() ? entry->blip() : nullptr;
        if (!blip || !blip->matchesUid(entry->getUid()))
            continue;
        Blip::Uid uid;
        std::copy_n(entry->getUid(), uid.size(), uid.begin());
        if (const auto [it, added] = confirmed.emplace(uid, blip); !added && it->second != blip)
            it->second = nullptr;
    }
    for (const auto& entry : entries) {
        if (!entry->isInUse() || entry->blip())
            continue;
        Blip::Uid uid;
        std::copy_n(entry->getUid(), uid.size(), uid.begin());
        if (const auto it = confirmed.find(uid); it != confirmed.end() && it->second)
            entry->setBlip(it->second);
    }
}

Blip* Pictures::findBlip(const FileBlipStoreEntry& entry) const { return entry.blip(); }

void Pictures::write(OLEStorage& output, Document& document) {
    create(output);
    OLEStreamOutputStream out(*this);
    std::uint64_t offset = 0;
    // Entries that find the same picture (their foDelay was the same) share its one record; equal
    // identifiers and sizes alone do not make pictures the same.
    std::unordered_map<const Blip*, std::uint32_t> written;
    for (const auto& entry : document.pictureStoreEntries()) {
        Blip* blip = entry->isInUse() ? findBlip(*entry) : nullptr;
        if (!blip) {
            // Its old offset would name some other picture of the new stream.
            entry->setDelayOffset(FileBlipStoreEntry::kNoDelay);
            continue;
        }
        if (const auto same = written.find(blip); same != written.end()) {
            entry->setDelayOffset(same->second);
            entry->setSize(blip->totalSize());
            continue;
        }
        if (offset + blip->totalSize() > 0xFFFFFFFFu)
            throw IOException(new StringErrorDetail(u"Pictures stream too large"));
        blip->write(*entry, out, true);
        entry->setDelayOffset(static_cast<std::uint32_t>(offset));
        written.emplace(blip, static_cast<std::uint32_t>(offset));
        offset += blip->totalSize();
    }
}
