#include "engine/ppt/Pictures.h"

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
    for (const auto& entry : entries) {
        if (!entry->isInUse())
            continue;
        auto blip = std::make_unique<Blip>();
        try {
            blip->readHeader(input_, entry->getDelayOffset());
        } catch (const IOException&) {
            continue; // nothing readable at its offset: the entry has no picture
        }
        blips_.push_back(std::move(blip));
    }
    // Shapes join the picture their entry finds, which for entries sharing an identifier is the
    // first of them: every shape of a shared picture then counts for its crop and size.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i]->isInUse())
            continue;
        Blip* blip = findBlip(*entries[i]);
        if (!blip)
            continue;
        for (const auto& shape : document.shapes())
            if (shape->showsBlip(static_cast<std::int32_t>(i + 1)))
                blip->addShape(shape.get());
    }
}

Blip* Pictures::findBlip(FileBlipStoreEntry& entry) {
    if (entry.blip())
        return entry.blip();
    for (const auto& blip : blips_) {
        if (blip->matchesUid(entry.getUid()) || blip->startsAt(entry.getDelayOffset())) {
            entry.setBlip(blip.get());
            return blip.get();
        }
    }
    return nullptr;
}

void Pictures::write(OLEStorage& output, Document& document) {
    create(output);
    OLEStreamOutputStream out(*this);
    std::uint64_t offset = 0;
    // Entries that find the same picture (same identifier, or same offset) share its one record.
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
