// The PowerPoint presentations embedded in one presentation as OLE objects ([MS-PPT] 2.10.34
// ExOleObjStg: a 32-bit size, then the object's compound file deflated with zlib). Each is
// unpacked into a temporary file, read as a presentation of its own and, once optimised and
// saved, put back compressed into the record that held it.
//
// One holder serves one presentation; the holders of nested presentations follow it in the list.
// Calling writeBack on the holders from the last to the first writes the innermost presentations
// back before the presentations that contain them are optimised. Records named by the entries
// belong to the containing presentation, which must outlive the holder's writeBack.
#pragma once

#include <memory>
#include <vector>

#include "engine/ppt/PowerPointPresentation.h"
#include "engine/streams/TempFile.h"

class Record;

class EmbeddedPPT {
public:
    // An unpacked object larger than this many times the containing file is refused, as a
    // decompression bomb.
    static constexpr std::uint64_t kMaxInflation = 64;

    EmbeddedPPT(const ISettings& settings, qvng::IProgress& progress);
    virtual ~EmbeddedPPT();
    EmbeddedPPT(const EmbeddedPPT&) = delete;
    EmbeddedPPT& operator=(const EmbeddedPPT&) = delete;

    // Every embedded object of the presentation's ExObjList whose storage unpacks into a readable
    // presentation joins this holder; each not encrypted adds its work and collects its own into
    // the list. Objects that are no presentation, or do not unpack, are left as they are. A
    // storage record whose header cannot be read passes the stream failure on.
    void collect(PowerPointPresentation& owner, EmbeddedPPTList& list);
    // Optimises and saves each presentation (last first) into its record, compressed when it can
    // be; an encrypted or cancelled one is written as it was. Failures of optimising or saving
    // pass on.
    void writeBack();
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        Record* exEmbed = nullptr;
        Record* storage = nullptr; // the ExOleObjStg
        TempFilePtr unpacked;      // the presentation reads it: declared first, destroyed last
        std::unique_ptr<PowerPointPresentation> presentation;
    };

    void collectObject(PowerPointPresentation& owner, Record& exEmbed, std::uint32_t persistIdRef,
                       EmbeddedPPTList& list);
    TempFilePtr unpack(PowerPointPresentation& owner, Record& storage, std::uint32_t offset);
    void writeBack(Entry& entry);

    const ISettings& settings_;
    qvng::IProgress& progress_;
    std::vector<std::unique_ptr<Entry>> entries_;
};
