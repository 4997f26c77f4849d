// The "Pictures" stream of a PowerPoint 97-2003 presentation ([MS-PPT] 2.1.3): every stored
// picture (BLIP record) once, found by the picture store entries of the Document through their
// foDelay offsets. Only the headers are read; picture data is read when a picture is optimised and
// copied straight from the source when it is written unchanged.
#pragma once

#include <memory>
#include <vector>

#include "engine/ole/OLEStreamInputStream.h"
#include "engine/ole/Stream.h"

class Blip;
class Document;
class FileBlipStoreEntry;
class OLEStorage;

class Pictures : public Stream {
public:
    // Opens the stream of the source; a presentation without one has no pictures (isOpen false).
    explicit Pictures(OLEStorage& source);
    ~Pictures() override;

    // One Blip per store entry in use, read at the entry's foDelay, with the shapes that show the
    // entry's picture. An entry whose picture cannot be read there has none and is left alone.
    void load(Document& document);
    // The entry's picture: the one it was matched to, else the first whose identifier is the
    // entry's or which starts at its foDelay (remembered in the entry); null when none.
    Blip* findBlip(FileBlipStoreEntry& entry);
    const std::vector<std::unique_ptr<Blip>>& blips() const { return blips_; }

    using Stream::write;
    // Creates the stream in the output and writes every picture in use once, setting the entries'
    // foDelay to where it now lies; entries that find the same picture share its one record.
    // Entries without a picture get no offset into the new stream (foDelay 0xFFFFFFFF).
    void write(OLEStorage& output, Document& document);

private:
    OLEStreamInputStream input_;
    std::vector<std::unique_ptr<Blip>> blips_;
};
