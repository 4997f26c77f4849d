// The project's own compound-file (structured storage) implementation: storages and streams of a
// compound file read from disk or written anew. Results are HRESULTs with the Windows STG_E_*
// values. Share modes hold between every open of a file, also across processes (OFD locks).
//
// Reading accepts 512- and 4096-byte sectors; everything read from the file is checked before
// use, and a malformed file gives an error result, never a crash. What is written is held in
// memory (large streams in an unlinked temporary file) and goes to disk at commit, as a version 3
// file without free sectors. A file opened or created for writing that is released with changes
// not yet committed is committed then (the result is lost; call commit to see it).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/olestorage/StorageTypes.h"

namespace olestorage {

namespace detail {
struct Document;
struct Node;
}

class Storage;
class Stream;
using StoragePtr = std::shared_ptr<Storage>;
using StreamPtr = std::shared_ptr<Stream>;

// Opens the compound file at path. Modes: STGM_READ with STGM_SHARE_DENY_WRITE, DENY_NONE or
// EXCLUSIVE; STGM_READWRITE with STGM_SHARE_EXCLUSIVE. A file that does not begin with the
// compound-file signature gives STG_E_FILEALREADYEXISTS; a damaged one STG_E_INVALIDHEADER or
// STG_E_DOCFILECORRUPT; a conflicting open STG_E_SHAREVIOLATION.
HRESULT openStorage(std::u16string_view path, std::uint32_t mode, StoragePtr& out);
// Creates a new, empty compound file (STGM_CREATE replaces an existing file, otherwise an
// existing file gives STG_E_FILEALREADYEXISTS). Mode must include STGM_READWRITE and
// STGM_SHARE_EXCLUSIVE.
HRESULT createStorage(std::u16string_view path, std::uint32_t mode, StoragePtr& out);
// The file begins with the compound-file signature.
bool hasStorageSignature(std::u16string_view path);
// Opens the compound file at path for reading (others may write) and checks that every stream in
// it can be read: S_OK, what openStorage gives, or the damage of the first stream that cannot.
HRESULT verifyStorage(std::u16string_view path);

// A snapshot of a storage's elements in the file's name order.
class ElementEnumerator {
public:
    explicit ElementEnumerator(std::vector<StatInfo> items) : items_(std::move(items)) {}
    // S_OK with the next element, S_FALSE when there are no more.
    HRESULT next(StatInfo& out);

private:
    std::vector<StatInfo> items_;
    std::size_t index_ = 0;
};

class Storage {
public:
    Storage(std::shared_ptr<detail::Document> doc, std::shared_ptr<detail::Node> node, std::uint32_t mode);
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    HRESULT openStream(std::u16string_view name, std::uint32_t mode, StreamPtr& out);
    HRESULT createStream(std::u16string_view name, std::uint32_t mode, StreamPtr& out);
    HRESULT openStorage(std::u16string_view name, std::uint32_t mode, StoragePtr& out);
    HRESULT createStorage(std::u16string_view name, std::uint32_t mode, StoragePtr& out);
    HRESULT enumElements(std::unique_ptr<ElementEnumerator>& out);
    HRESULT destroyElement(std::u16string_view name);
    // Copies (copy true) or moves one element, with everything below it, into dest under newName,
    // replacing an element of that name. CLSIDs, state bits and times go with it.
    HRESULT moveElementTo(std::u16string_view name, Storage& dest, std::u16string_view newName, bool copy);
    // Copies every element into dest (streams replace, storages merge) and this storage's CLSID,
    // state bits and times; the exclusions leave out sub-storages or streams.
    HRESULT copyTo(Storage& dest, bool excludeStorages = false, bool excludeStreams = false);
    HRESULT stat(StatInfo& out);
    HRESULT setClass(const Guid& clsid);
    HRESULT setStateBits(std::uint32_t bits, std::uint32_t mask);
    // Writes the whole file (root storage) or does nothing more (sub-storage).
    HRESULT commit(std::uint32_t flags = STGC_DEFAULT);
    bool isWritable() const;
    // S_OK when every stream below can be read, else the damage of the first that cannot.
    HRESULT verifyContents() const;

private:
    HRESULT checkLive() const;
    HRESULT checkWritable() const;
    // Adds a new child element, replacing one of that name only when the mode says STGM_CREATE.
    HRESULT addChild(std::u16string_view name, std::uint32_t mode, ElementType type,
                     std::shared_ptr<detail::Node>& child);

    std::shared_ptr<detail::Document> doc_;
    std::shared_ptr<detail::Node> node_;
    std::uint32_t mode_;
};

class Stream {
public:
    Stream(std::shared_ptr<detail::Document> doc, std::shared_ptr<detail::Node> node, std::uint32_t mode);
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Reads up to count bytes; at the end fewer (also none) with S_OK.
    HRESULT read(void* buffer, std::uint32_t count, std::uint32_t* done);
    // Writes all bytes or fails; a stream grows as needed (up to 4 GiB - 1).
    HRESULT write(const void* buffer, std::uint32_t count, std::uint32_t* written);
    // origin 0 start, 1 current, 2 end; a resulting negative position is STG_E_INVALIDFUNCTION.
    HRESULT seek(std::int64_t offset, int origin, std::uint64_t* newPosition);
    HRESULT setSize(std::uint64_t size);
    HRESULT stat(StatInfo& out);

private:
    HRESULT checkLive() const;

    std::shared_ptr<detail::Document> doc_;
    std::shared_ptr<detail::Node> node_;
    std::uint32_t mode_;
    std::uint64_t position_ = 0;
};

} // namespace olestorage
