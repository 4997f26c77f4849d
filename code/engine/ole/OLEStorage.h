// The source and output compound files of one document driver: the source opened for reading
// with writers denied, the output created anew; copies from one to the other; the version and
// object-information lookups; and the compact rewrite of a finished file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/olestorage/Storage.h"

class OLEStorage {
public:
    OLEStorage();
    // Releases the source, then commits the output (when not committed since its last change).
    // Call commit() to learn whether writing the output worked.
    virtual ~OLEStorage();
    OLEStorage(const OLEStorage&) = delete;
    OLEStorage& operator=(const OLEStorage&) = delete;

    // Throws OLEStorageSharingException, OLEStorageNotStorageException, or Exception with
    // HRESULTErrorDetail (code, "opening storage [path]").
    void open(const std::u16string& path);
    // Replaces any file at path. Throws OLEStorageSharingException or Exception with
    // HRESULTErrorDetail (code, "creating storage [path]").
    void create(const std::u16string& path);
    // Writes the output file now; throws Exception with HRESULTErrorDetail (code,
    // "committing storage [path]") when it cannot be written completely.
    void commit();

    // Throw Exception "Invalid read stream handle" / "Invalid write stream handle" when missing.
    olestorage::Storage& inputStorage();
    olestorage::Storage& outputStorage();

    bool hasSubstorage(const std::u16string& name);
    // Copies the contents of the source sub-storage into the output root.
    bool copySubstorageContents(const std::u16string& name);
    // Copies one element of the source root into the output root under the same name.
    [[nodiscard]] olestorage::HRESULT copyElement(const std::u16string& name);
    // Copies the children "_<n>" of the source sub-storage into an output sub-storage of the same
    // name, made only when something matches.
    void copyNumberedChildren(const std::u16string& name, const std::vector<std::int32_t>& numbers);
    // Copies the source sub-storage with its class and times, leaving out its children "_<n>".
    void copySubstorageWithout(const std::u16string& name, const std::vector<std::int32_t>& numbers);
    // Copies every element of the source root that the drivers do not write themselves, then the
    // root's class and state. Throws Exception with HRESULTErrorDetail when a copy fails.
    void copyRemaining(bool skipObjectPool, bool dropMbd, const std::vector<std::u16string>& dropList);

    // PIDDSI_VERSION of the document summary properties (0 when the set lacks it); false when
    // the set cannot be read.
    bool readVersionProperty(std::int32_t& value);
    bool hasVersionProperty();
    bool isVersionAtLeast(std::int32_t minimum);
    // Bit 0x0040 of the first 16 bits of "ObjectPool/<name>/\003ObjInfo".
    bool objectInfoFlag(const std::u16string& name);

    // Rewrites the compound file at path through a fresh copy, which leaves out free sectors.
    // The file keeps its old content when anything fails; only temporary-file failures throw.
    static void rewriteCompact(const std::u16string& path);

private:
    // Copies the children "_<n>" listed (or, with listed false, every other child).
    void copyChildren(const std::u16string& name, const std::vector<std::int32_t>& numbers, bool listed);

    olestorage::StoragePtr input_;
    olestorage::StoragePtr output_;
    std::u16string outputPath_;
};
