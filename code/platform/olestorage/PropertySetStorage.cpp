// Property sets kept as streams of a storage: reading one property by id, and the user-defined
// set read and written by name.
#include "platform/olestorage/PropertySet.h"

namespace olestorage {

namespace {

// Property set streams are small; a larger one is treated as damaged rather than read whole.
constexpr std::uint64_t kMaxSetSize = 64u << 20;

// Loads one property-set stream whole and leaves the decoding to parse. Storage errors pass
// through unchanged, which lets create tell a stream that is absent from one that cannot be read.
HRESULT readSetStream(Storage& storage, const std::u16string& name, PropertySetStream& set) {
    StreamPtr stream;
    if (HRESULT hr = storage.openStream(name, STGM_READ | STGM_SHARE_EXCLUSIVE, stream); hr != S_OK)
        return hr;
    StatInfo info;
    if (HRESULT hr = stream->stat(info); hr != S_OK)
        return hr;
    // Checked before the buffer is allocated; the limit also keeps the size well within the 32-bit
    // count that read takes.
    if (info.size > kMaxSetSize)
        return STG_E_INVALIDHEADER;
    std::string bytes(static_cast<std::size_t>(info.size), '\0');
    std::uint32_t got = 0;
    if (HRESULT hr = stream->read(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &got); hr != S_OK)
        return hr;
    // A read that reaches the end early still gives S_OK, so only the count reveals a short
    // stream.
    if (got != bytes.size())
        return STG_E_READFAULT;
    return set.parse(bytes);
}

const std::u16string kDocSummaryName = u"\u0005DocumentSummaryInformation";

} // namespace

// Two format ids share one stream, because the user-defined set is a second section of the
// document summary stream. An empty result means that the format id has no known stream.
std::u16string propertySetStreamName(const Guid& fmtid) {
    if (fmtid == FMTID_SummaryInformation)
        return u"\u0005SummaryInformation";
    if (fmtid == FMTID_DocSummaryInformation || fmtid == FMTID_UserDefinedProperties)
        return kDocSummaryName;
    return {};
}

// Loads and parses the stream again on each call. The format id is needed twice: first to find the
// stream, then to pick the section inside it.
HRESULT readPropertyById(Storage& storage, const Guid& fmtid, std::uint32_t id, PropertyValue& out) {
    std::u16string name = propertySetStreamName(fmtid);
    if (name.empty())
        return STG_E_FILENOTFOUND;
    PropertySetStream set;
    if (HRESULT hr = readSetStream(storage, name, set); hr != S_OK)
        return hr;
    return set.readById(fmtid, id, out);
}

HRESULT UserDefinedProperties::open(StoragePtr storage, bool writable, std::unique_ptr<UserDefinedProperties>& out) {
    out.reset();
    if (!storage)
        return STG_E_INVALIDPOINTER;
    // Refused here so that a caller does not collect changes which commit could not store.
    if (writable && !storage->isWritable())
        return STG_E_ACCESSDENIED;
    PropertySetStream set;
    if (HRESULT hr = readSetStream(*storage, kDocSummaryName, set); hr != S_OK)
        return hr;
    // A stream without the user-defined section gives the same result as no stream at all.
    if (!set.hasSection(FMTID_UserDefinedProperties))
        return STG_E_FILENOTFOUND;
    out.reset(new UserDefinedProperties(std::move(storage), std::move(set), writable));
    return S_OK;
}

HRESULT UserDefinedProperties::create(StoragePtr storage, std::unique_ptr<UserDefinedProperties>& out) {
    out.reset();
    if (!storage)
        return STG_E_INVALIDPOINTER;
    if (!storage->isWritable())
        return STG_E_ACCESSDENIED;
    PropertySetStream set;
    HRESULT hr = readSetStream(*storage, kDocSummaryName, set);
    // Only an absent stream starts an empty set. Other errors are returned, since going on would
    // let commit replace a stream that could not be read.
    if (hr == STG_E_FILENOTFOUND) {
        set = PropertySetStream();
        set.addSection(FMTID_DocSummaryInformation);
    } else if (hr != S_OK) {
        return hr;
    }
    bool added = !set.hasSection(FMTID_UserDefinedProperties);
    if (added)
        set.addSection(FMTID_UserDefinedProperties);
    out.reset(new UserDefinedProperties(std::move(storage), std::move(set), true));
    // A newly added section counts as a change, so commit stores it even when nothing is written.
    // A section that was already there leaves commit with nothing to do.
    out->dirty_ = added;
    return S_OK;
}

HRESULT UserDefinedProperties::read(std::u16string_view name, PropertyValue& out) const {
    return set_.readByName(FMTID_UserDefinedProperties, name, out);
}

HRESULT UserDefinedProperties::write(std::u16string_view name, const PropertyValue& value) {
    if (!writable_)
        return STG_E_ACCESSDENIED;
    // New names get ids from 2 upward, as 0 is the dictionary and 1 the code page.
    HRESULT hr = set_.writeByName(FMTID_UserDefinedProperties, name, value, 2);
    if (hr == S_OK)
        dirty_ = true;
    return hr;
}

// Replaces the stream inside the storage's document only; the root storage's own commit is what
// puts it on disk.
HRESULT UserDefinedProperties::commit() {
    if (!dirty_)
        return S_OK;
    std::string bytes = set_.serialize();
    StreamPtr stream;
    // STGM_CREATE is needed because createStream otherwise refuses a name that exists.
    if (HRESULT hr = storage_->createStream(kDocSummaryName, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, stream);
        hr != S_OK)
        return hr;
    std::uint32_t written = 0;
    if (HRESULT hr = stream->write(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &written); hr != S_OK)
        return hr;
    if (written != bytes.size())
        return STG_E_WRITEFAULT;
    // Cleared only after a complete write, so a failed commit can be tried again.
    dirty_ = false;
    return S_OK;
}

} // namespace olestorage
