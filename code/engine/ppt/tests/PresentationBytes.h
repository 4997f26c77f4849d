// Hand-made PowerPoint 97-2003 streams: objects saved in one or more edits, each edit with its own
// persist directory and user edit atom, and the "Current User" stream that points at the newest.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "RecordBytes.h"
#include "engine/officedrawing/DrawingIds.h"

namespace ppttest {

using namespace recordtest;

// One save: the objects it writes (id -> object record bytes).
using Edit = std::map<std::uint32_t, std::string>;

struct Presentation {
    std::string stream;
    std::uint32_t currentEdit = 0;
};

inline std::string userEdit(std::uint32_t lastEdit, std::uint32_t directory, std::uint32_t seed) {
    return atom(0x0FF5, u32le(256) + u16le(0) + "\x01\x03" + u32le(lastEdit) + u32le(directory) + u32le(1) +
                            u32le(seed) + u16le(1) + u16le(0));
}

// A directory atom with one group per given (first id, offsets) run.
inline std::string
directory(const std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>>& groups) {
    std::string body;
    for (const auto& [first, offsets] : groups) {
        body += u32le(first | static_cast<std::uint32_t>(offsets.size()) << 20);
        for (std::uint32_t o : offsets)
            body += u32le(o);
    }
    return atom(0x1772, body);
}

// The stream of the edits, oldest first; every edit lists its objects one per group.
inline Presentation save(const std::vector<Edit>& edits) {
    Presentation p;
    std::uint32_t last = 0, seed = 0;
    for (const Edit& edit : edits) {
        std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>> groups;
        for (const auto& [id, bytes] : edit) {
            groups.push_back({id, {static_cast<std::uint32_t>(p.stream.size())}});
            p.stream += bytes;
            seed = std::max(seed, id);
        }
        const auto dirAt = static_cast<std::uint32_t>(p.stream.size());
        p.stream += directory(groups);
        const auto editAt = static_cast<std::uint32_t>(p.stream.size());
        p.stream += userEdit(last, dirAt, seed);
        last = p.currentEdit = editAt;
    }
    return p;
}

inline std::string currentUser(std::uint32_t offset, const std::string& name, bool withUnicode,
                               std::uint32_t token = 0xE391C05F) {
    std::string body = u32le(0x14) + u32le(token) + u32le(offset) +
                       u16le(static_cast<std::uint16_t>(name.size())) + u16le(0x03F4) + "\x03" +
                       std::string(1, '\0') + u16le(0) + name + u32le(8);
    const auto length = static_cast<std::uint32_t>(body.size());
    if (withUnicode)
        for (char c : name)
            body += std::string{c, '\0'};
    return header(0, 0, 0x0FF6, length) + body;
}

// A PNG store entry: identifier (16 bytes), size of its picture record and where that record lies
// in "Pictures".
inline std::string storeEntry(const std::string& uid, std::uint32_t size, std::uint32_t delay) {
    return atom(odraw::kFBSE, std::string(1, '\x06') + std::string(1, '\x06') + uid + u16le(0) + u32le(size) +
                                  u32le(1) + u32le(delay) + std::string(4, '\0'),
                6, 2);
}
// The identifier 16 times the byte.
inline std::string storeEntry(char uid, std::uint32_t size, std::uint32_t delay) {
    return storeEntry(std::string(16, uid), size, delay);
}

inline std::string storeOf(const std::string& entries) {
    return container(odraw::kDggContainer, {container(odraw::kBStoreContainer, {entries})});
}

// A PNG picture record of "Pictures" with the identifier (16 bytes).
inline std::string pngRecord(const std::string& uid, const std::string& png) {
    return atom(odraw::kBlipPNG, uid + "\xFF" + png, 0x6E0);
}
// The identifier 16 times the byte.
inline std::string pngRecord(char uid, const std::string& png) { return pngRecord(std::string(16, uid), png); }

// A PNG of one grey pixel (67 bytes).
inline const std::string kTinyPng(
    "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x00"
    "\x00\x00\x00\x3A\x7E\x9B\x55\x00\x00\x00\x0A\x49\x44\x41\x54\x78\x9C\x63\x60\x00\x00\x00\x02\x00\x01"
    "\x48\xAF\xA4\x71\x00\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82",
    67);

// A picture store of count entries, each naming a picture of its own in "Pictures" (the same
// bytes under an identifier of its own), which no shape shows.
struct PictureStore {
    std::string store;    // the DggContainer
    std::string pictures; // the "Pictures" stream
};
inline PictureStore manyPictures(std::uint32_t count, const std::string& png) {
    std::string entries;
    PictureStore s;
    entries.reserve(std::size_t(count) * 44);
    s.pictures.reserve(std::size_t(count) * (25 + png.size()));
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string uid = std::string(12, 'p') + u32le(i);
        const std::string record = pngRecord(uid, png);
        entries += storeEntry(uid, static_cast<std::uint32_t>(record.size()), static_cast<std::uint32_t>(s.pictures.size()));
        s.pictures += record;
    }
    s.store = storeOf(entries);
    return s;
}

// A Document container (id 1 of every presentation) with a DocumentAtom.
inline std::string documentContainer(const std::string& extra = {}) {
    return container(0x03E8, {atom(0x03E9, u32le(5760) + u32le(4320) + std::string(32, '\0')), extra});
}

} // namespace ppttest
