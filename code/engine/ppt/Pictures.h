// The "Pictures" stream of a PowerPoint 97-2003 presentation ([MS-PPT] 2.1.3): every stored
// picture (BLIP record) once, found by the picture store entries of the Document through their
// foDelay offsets. Only the headers are read; picture data is read when a picture is optimised and
// copied straight from the source when it is written unchanged.
#pragma once

#include <memory>
#include <vector>

#include "engine/officedrawing/DrawingShapes.h"
#include "engine/ole/OLEStreamInputStream.h"
#include "engine/ole/Stream.h"

class Blip;
class Document;
class OLEStorage;

class Pictures : public Stream {
public:
    // Opens the stream of the source; a presentation without one has no pictures (isOpen false).
    explicit Pictures(OLEStorage& source);
    ~Pictures() override;

    // One Blip per foDelay of the store entries in use, each entry matched to the picture at its
    // own foDelay, with the shapes that show the entry's picture. Identifiers only confirm: writers
    // leave them equal (all zero) on different pictures, so an entry whose foDelay holds no
    // readable picture takes the picture of its identifier only when one picture alone carries
    // it; otherwise it has none and is left alone.
    void load(Document& document);
    // The picture load matched to the entry; null when none.
    Blip* findBlip(const FileBlipStoreEntry& entry) const;
    const std::vector<std::unique_ptr<Blip>>& blips() const { return blips_; }

    using Stream::write;
    // Creates the stream in the output and writes every picture in use once, setting the entries'
    // foDelay to where it now lies; only entries that find the same picture share its one record.
    // Entries without a picture get no offset into the new stream (foDelay 0xFFFFFFFF).
    void write(OLEStorage& output, Document& document);

private:
    // Entries in use without a picture at their foDelay take the picture their identifier confirms.
    void matchByIdentifier(StoreEntryList& entries);

    OLEStreamInputStream input_;
    std::vector<std::unique_ptr<Blip>> blips_;
};
