/*
 * Carries elements from a source compound file into an output one. open and create each fill one
 * handle, and the copying methods reach both through inputStorage and outputStorage, which throw
 * while a side is missing. Some calls turn a failed storage result into an exception through fail,
 * while the lookups and the simpler copies hand back false or the result itself. rewriteCompact
 * stands apart: it opens its own handles and uses no member.
 */
#include "engine/ole/OLEStorage.h"

#include <algorithm>
#include <unordered_set>

#include "engine/errors/Exception.h"
#include "engine/ole/OLEStorageException.h"
#include "engine/streams/TempFile.h"
#include "platform/olestorage/PropertySet.h"
#include "platform/os/Files.h"

using namespace olestorage;

namespace {

constexpr std::uint32_t kOpenSub = STGM_READ | STGM_SHARE_EXCLUSIVE;
constexpr std::uint32_t kCreateSub = STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
constexpr std::uint32_t PIDDSI_VERSION = 0x17;

// Streams the drivers write themselves; never copied from the source.
const std::u16string kRewrittenStreams[] = {u"Current User", u"Pictures", u"PowerPoint Document", u"Workbook",
                                            u"Data",         u"1Table",   u"0Table",              u"WordDocument"};

// Damage gets its own exception type so that callers can tell a broken file from other failures;
// both carry the code and the context.
[[noreturn]] void fail(HRESULT hr, const std::u16string& context) {
    if (isStorageDamage(hr))
        throw OLEStorageDamagedException(new HRESULTErrorDetail(hr, context));
    throw Exception(new HRESULTErrorDetail(hr, context));
}

// compare clamps the range when s is shorter than the prefix, so a short name gives false and does
// not throw.
bool startsWith(const std::u16string& s, std::u16string_view prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

std::u16string decimal(std::int32_t n) {
    std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

} // namespace

bool isStorageDamage(HRESULT result) { return result == STG_E_INVALIDHEADER || result == STG_E_DOCFILECORRUPT; }

OLEStorage::OLEStorage() = default;

OLEStorage::~OLEStorage() {
    input_.reset();
    if (output_)
        output_->commit(STGC_CONSOLIDATE);
    output_.reset();
}

void OLEStorage::open(const std::u16string& path) {
    StoragePtr storage;
    HRESULT hr = openStorage(path, STGM_READ | STGM_SHARE_DENY_WRITE, storage);
    if (hr == STG_E_SHAREVIOLATION)
        throw OLEStorageSharingException();
    // For an open, this code means that the file exists but is no compound file.
    if (hr == STG_E_FILEALREADYEXISTS)
        throw OLEStorageNotStorageException();
    if (hr != S_OK)
        fail(hr, u"opening storage [" + path + u"]");
    // Assigned last, so a failed open leaves an earlier source in place.
    input_ = std::move(storage);
}

void OLEStorage::create(const std::u16string& path) {
    StoragePtr storage;
    HRESULT hr = createStorage(path, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, storage);
    if (hr == STG_E_SHAREVIOLATION || hr == STG_E_LOCKVIOLATION)
        throw OLEStorageSharingException();
    if (hr != S_OK)
        fail(hr, u"creating storage [" + path + u"]");
    output_ = std::move(storage);
    outputPath_ = path;
}

void OLEStorage::commit() {
    if (HRESULT hr = outputStorage().commit(STGC_CONSOLIDATE); hr != S_OK)
        fail(hr, u"committing storage [" + outputPath_ + u"]");
}

Storage& OLEStorage::inputStorage() {
    if (!input_)
        throw Exception(new StringErrorDetail(u"Invalid read stream handle"));
    return *input_;
}

Storage& OLEStorage::outputStorage() {
    if (!output_)
        throw Exception(new StringErrorDetail(u"Invalid write stream handle"));
    return *output_;
}

// Any failure to open counts as absent; only a missing source throws.
bool OLEStorage::hasSubstorage(const std::u16string& name) {
    StoragePtr sub;
    return inputStorage().openStorage(name, kOpenSub, sub) == S_OK;
}

// The children land directly in the output root, not under name. False covers both a missing
// sub-storage and a failed copy.
bool OLEStorage::copySubstorageContents(const std::u16string& name) {
    StoragePtr sub;
    if (inputStorage().openStorage(name, kOpenSub, sub) != S_OK)
        return false;
    return sub->copyTo(outputStorage()) == S_OK;
}

HRESULT OLEStorage::copyElement(const std::u16string& name) {
    return inputStorage().moveElementTo(name, outputStorage(), name, true);
}

void OLEStorage::copyNumberedChildren(const std::u16string& name, const std::vector<std::int32_t>& numbers) {
    copyChildren(name, numbers, true);
}

void OLEStorage::copySubstorageWithout(const std::u16string& name, const std::vector<std::int32_t>& numbers) {
    copyChildren(name, numbers, false);
}

// Numbers 3 and 12 become the names "_3" and "_12". With listed true only those children are
// copied, with false all others. A duplicate number has no effect, because the names form a set.
void OLEStorage::copyChildren(const std::u16string& name, const std::vector<std::int32_t>& numbers, bool listed) {
    std::unordered_set<std::u16string> wanted;
    for (std::int32_t n : numbers)
        wanted.insert(u"_" + decimal(n));
    StoragePtr source, target;
    if (HRESULT hr = inputStorage().openStorage(name, kOpenSub, source); hr != S_OK)
        fail(hr, u"opening substorage [" + name + u"]");
    std::unique_ptr<ElementEnumerator> list;
    if (HRESULT hr = source->enumElements(list); hr != S_OK)
        fail(hr, u"enumerating substorage [" + name + u"]");
    StatInfo item;
    HRESULT next;
    // Made before the loop so that the sub-storage and its class exist in the output even when
    // every child is left out. The loop brings the children themselves.
    if (!listed) {
        if (HRESULT hr = outputStorage().createStorage(name, kCreateSub, target); hr != S_OK)
            fail(hr, u"creating substorage [" + name + u"]");
        if (HRESULT hr = source->copyTo(*target, true, true); hr != S_OK)
            fail(hr, u"copying substorage class [" + name + u"]");
    }
    while ((next = list->next(item)) == S_OK) {
        // A set counts 0 or 1, so one comparison serves both modes.
        if (wanted.count(item.name) != (listed ? 1u : 0u))
            continue;
        if (!target)
            if (HRESULT hr = outputStorage().createStorage(name, kCreateSub, target); hr != S_OK)
                fail(hr, u"creating substorage [" + name + u"]");
        if (HRESULT hr = source->moveElementTo(item.name, *target, item.name, true); hr != S_OK)
            fail(hr, u"copying substorage [" + item.name + u"]");
    }
    // S_FALSE is the normal end of the list; any other result means that children may have been
    // missed.
    if (next != S_FALSE)
        fail(next, u"after enumerating substorage [" + name + u"]");
}

void OLEStorage::copyRemaining(bool skipObjectPool, bool dropMbd, const std::vector<std::u16string>& dropList) {
    Storage& in = inputStorage();
    Storage& out = outputStorage();
    std::unique_ptr<ElementEnumerator> list;
    if (HRESULT hr = in.enumElements(list); hr != S_OK)
        fail(hr, u"enumerating storage");
    StatInfo item;
    while (list->next(item) == S_OK) {
        bool copy;
        if (item.type == ElementType::Storage) {
            // With dropMbd, an "MBD" storage is copied unless dropList names it: a list holding
            // only "MBD1" leaves that one out and keeps "MBD2". Without dropMbd the list is
            // ignored and such storages are copied like others.
            if (dropMbd && startsWith(item.name, u"MBD"))
                copy = std::find(dropList.begin(), dropList.end(), item.name) == dropList.end();
            else
                copy = !(skipObjectPool && startsWith(item.name, u"ObjectPool"));
        } else if (item.type == ElementType::Stream) {
            // Whole names are compared, so a stream whose name merely begins like one of these is
            // still copied.
            copy = std::find(std::begin(kRewrittenStreams), std::end(kRewrittenStreams), item.name) == std::end(kRewrittenStreams);
        } else {
            copy = false;
        }
        if (copy)
            if (HRESULT hr = in.moveElementTo(item.name, out, item.name, true); hr != S_OK)
                fail(hr, u"copying element [" + item.name + u"]");
    }
    if (HRESULT hr = in.copyTo(out, true, true); hr != S_OK)
        fail(hr, u"copying storage class");
}

bool OLEStorage::readVersionProperty(std::int32_t& value) {
    if (!input_)
        return false;
    PropertyValue v;
    HRESULT hr = readPropertyById(*input_, FMTID_DocSummaryInformation, PIDDSI_VERSION, v);
    // The set was read but lacks the property: that is a success with value 0, unlike the failures
    // below, which leave value untouched.
    if (hr == S_FALSE) {
        value = 0;
        return true;
    }
    if (hr != S_OK)
        return false;
    value = v.int32();
    return true;
}

bool OLEStorage::hasVersionProperty() {
    std::int32_t v = 0;
    return readVersionProperty(v) && v != 0;
}

// A missing property counts as version 0, so it passes a minimum of 0 or less; an unreadable set
// fails for any minimum.
bool OLEStorage::isVersionAtLeast(std::int32_t minimum) {
    std::int32_t v = 0;
    return readVersionProperty(v) && v >= minimum;
}

bool OLEStorage::objectInfoFlag(const std::u16string& name) {
    StoragePtr pool, object;
    StreamPtr info;
    // The chain stops at the first failure, so pool and object are set before they are used.
    if (inputStorage().openStorage(u"ObjectPool", kOpenSub, pool) != S_OK || pool->openStorage(name, kOpenSub, object) != S_OK ||
        object->openStream(u"\u0003ObjInfo", kOpenSub, info) != S_OK)
        return false;
    std::uint8_t b[2];
    std::uint32_t got = 0;
    if (info->read(b, 2, &got) != S_OK || got < 2)
        return false;
    // The low byte comes first: bytes 40 00 give 0x0040 and the flag is set.
    return ((b[0] | (b[1] << 8)) & 0x0040) != 0;
}

void OLEStorage::rewriteCompact(const std::u16string& path) {
    // Declared first so that it outlives the storage opened on it.
    TempFile copy;
    if (os::copyFile(path, copy.getPath(), false) != os::ERROR_SUCCESS_)
        return;
    StoragePtr source, fresh;
    if (openStorage(copy.getPath(), STGM_READ | STGM_SHARE_DENY_WRITE, source) != S_OK)
        return;
    // A file that cannot be created (held by another program) was not touched.
    if (createStorage(path, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, fresh) != S_OK)
        return;
    HRESULT hr = source->copyTo(*fresh);
    if (hr == S_OK)
        hr = fresh->commit(STGC_CONSOLIDATE);
    // The exclusive handle has to go before the restore below can write to path.
    fresh.reset();
    if (hr != S_OK) {
        // Whatever was written is dropped: the old content comes back.
        source.reset();
        os::copyFile(copy.getPath(), path, false);
    }
}
