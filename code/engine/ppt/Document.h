// The "PowerPoint Document" stream of a PowerPoint 97-2003 presentation ([MS-PPT] 2.1.2), as
// records: the user edit chain is followed from the newest edit, the newest version of every
// persistence object is read into one record list (each object's tree in pre-order, the objects in
// directory order), and the stream is written back holding each object once, in ascending
// persistence id, followed by one persist directory and one user edit atom. Old versions left
// behind by incremental saves are dropped.
//
// Bodies are not loaded: records are copied from the source stream when written, unless a record
// was given a replacement body or file. Damaged files fail with IOException (see load); nothing is
// read outside the stream, and every walk is bounded by its container's length.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/ole/OLEStreamInputStream.h"
#include "engine/ole/Stream.h"
#include "engine/ppt/PersistDirectory.h"
#include "engine/records/RecordList.h"

class OLEStorage;

class Document : public Stream {
public:
    static constexpr std::uint16_t kDocumentContainer = 0x03E8;
    static constexpr std::uint16_t kUserEditAtom = 0x0FF5;
    static constexpr std::uint32_t kUserEditSize = 28;

    // Opens the stream of the source; IOException "Error opening stream [PowerPoint Document]".
    explicit Document(OLEStorage& source);
    ~Document() override;

    // Reads the edit chain and persist directory, checks that the first object is a Document
    // container (false when it is not: the presentation cannot be read, and is reported as
    // encrypted), reads every object's records and gives them their depths. Throws IOException:
    // "Error reading User Edit Atom" (also for an offset of 0: no edit), "Error reading Persistent
    // Directory" (also for an empty directory or a persistence id of 0), "Loop detected in
    // Persistent Directory", "Record length overrun", "Container length overrun", and the stream's
    // read failures.
    bool load(std::uint32_t offsetToCurrentEdit);

    RecordList& records() { return records_; }
    PersistDirectory& persistDirectory() { return persist_; }
    // Reads the source stream; shared position, for readers of record bodies.
    InputStream& input() { return input_; }
    // The newest user edit atom as it will be written (offsetLastEdit 0, docPersistIdRef 1).
    const std::array<std::uint8_t, kUserEditSize>& userEdit() const { return userEdit_; }

    // The list operations of RecordList that also keep the persist directory's record indices.
    void insertRecord(std::size_t position, std::unique_ptr<Record> record, std::int32_t depth);
    void removeAtom(std::size_t position, bool adjust);
    void removeContainer(std::size_t position);
    void replaceAtoms(std::size_t position, std::size_t count, std::vector<std::unique_ptr<Record>> records,
                      std::int32_t depth);

    // Where the rewritten stream puts the persist directory and the user edit, from the records'
    // current lengths: ask after the last change. IOException when the stream would pass 4 GiB.
    std::uint32_t newPersistDirectoryOffset() const;
    std::uint32_t newUserEditOffset() const;

    using Stream::write;
    // Creates the stream in the output and writes objects, directory and user edit.
    void write(OLEStorage& output);

private:
    void readEditChain(std::uint32_t offset);
    void readPersistDirectory(std::uint32_t offset);
    bool firstObjectIsDocument();
    void readRecords();

    OLEStreamInputStream input_;
    PersistDirectory persist_;
    RecordList records_;
    std::array<std::uint8_t, kUserEditSize> userEdit_{};
};
