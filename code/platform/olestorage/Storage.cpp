// Storage handles: opening, creating, enumerating, copying and removing elements.
#include "platform/olestorage/Storage.h"

#include <algorithm>

#include "platform/olestorage/CompoundFile_p.h"

namespace olestorage {

using namespace detail;

namespace {

// The low two bits hold the access mode, so write-only counts as well as read-write.
bool wantsWrite(std::uint32_t mode) { return (mode & 3) != STGM_READ; }

bool validNewName(std::u16string_view name) {
    if (name.empty() || name.size() > kMaxNameLength)
        return false;
    for (char16_t c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c == u'!')
            return false;
    return true;
}

// Copies src's elements into dst: streams replace, storages merge; then src's own class,
// state bits and times. The exclusions hold for src's own elements only.
void merge(const Node& src, Node& dst, bool excludeStorages, bool excludeStreams) {
    for (const auto& c : src.children) {
        if (c->isStorage() ? excludeStorages : excludeStreams)
            continue;
        auto existing = dst.findChild(c->name);
        // Only a storage meeting a storage is merged, and without the exclusions. In every other
        // case, also when the types differ, the existing element is replaced.
        if (c->isStorage() && existing && existing->isStorage()) {
            merge(*c, *existing, false, false);
            continue;
        }
        auto copy = deepCopy(*c);
        dst.removeChild(c->name);
        dst.children.push_back(std::move(copy));
    }
    // Runs at every level of the recursion, so merged sub-storages also take over the source's
    // class, state bits and times.
    dst.clsid = src.clsid;
    dst.stateBits = src.stateBits;
    dst.created = src.created;
    dst.modified = src.modified;
}

// Uses the same exclusion test as merge, so damage in elements that will not be copied does not
// stop the copy.
HRESULT mergeStatus(const Node& src, bool excludeStorages, bool excludeStreams) {
    for (const auto& c : src.children)
        if (!(c->isStorage() ? excludeStorages : excludeStreams))
            if (HRESULT hr = contentStatus(*c); hr != S_OK)
                return hr;
    return S_OK;
}

} // namespace

// Once the end is reached, out and the index stay as they are and further calls keep giving
// S_FALSE.
HRESULT ElementEnumerator::next(StatInfo& out) {
    if (index_ >= items_.size())
        return S_FALSE;
    out = items_[index_++];
    return S_OK;
}

Storage::Storage(std::shared_ptr<Document> doc, std::shared_ptr<Node> node, std::uint32_t mode)
    : doc_(std::move(doc)), node_(std::move(node)), mode_(mode) {}

Storage::~Storage() = default;

// Both the document and this handle must allow writing; a handle opened for reading stays
// read-only in a writable file.
bool Storage::isWritable() const { return doc_->writable && wantsWrite(mode_); }

HRESULT Storage::verifyContents() const {
    if (HRESULT hr = checkLive(); hr != S_OK)
        return hr;
    return detail::contentStatus(*node_);
}

// A handle shares ownership of its node, so the node can outlive its place in the tree. This flag
// makes calls on such a handle fail instead of working on a detached element.
HRESULT Storage::checkLive() const { return node_->removed ? STG_E_REVERTED : S_OK; }

// The live check comes first, so a removed element gives STG_E_REVERTED even through a read-only
// handle.
HRESULT Storage::checkWritable() const {
    if (HRESULT hr = checkLive(); hr != S_OK)
        return hr;
    return isWritable() ? S_OK : STG_E_ACCESSDENIED;
}

HRESULT Storage::openStream(std::u16string_view name, std::uint32_t mode, StreamPtr& out) {
    out.reset();
    if (HRESULT hr = checkLive(); hr != S_OK)
        return hr;
    if (name.size() > kMaxNameLength)
        return STG_E_INVALIDNAME;
    auto child = node_->findChild(name);
    // A storage of that name counts as not found, just as openStorage treats a stream.
    if (!child || child->isStorage())
        return STG_E_FILENOTFOUND;
    if (wantsWrite(mode) && !isWritable())
        return STG_E_ACCESSDENIED;
    // Reports damaged content at opening, before the caller has a stream to read from.
    if (child->content)
        if (HRESULT hr = child->content->status(); hr != S_OK)
            return hr;
    out = std::make_shared<Stream>(doc_, child, mode);
    return S_OK;
}

// Shared by createStream and createStorage. It sets child only on success and changes the tree
// only after the access, name and duplicate checks.
HRESULT Storage::addChild(std::u16string_view name, std::uint32_t mode, ElementType type, std::shared_ptr<Node>& child) {
    if (HRESULT hr = checkWritable(); hr != S_OK)
        return hr;
    if (!validNewName(name))
        return STG_E_INVALIDNAME;
    if (node_->findChild(name)) {
        if (!(mode & STGM_CREATE))
            return STG_E_FILEALREADYEXISTS;
        // The element replaced may be of either type; a storage goes with everything below it.
        node_->removeChild(name);
    }
    child = std::make_shared<Node>();
    child->name = std::u16string(name);
    child->type = type;
    // Only storages get times here.
    if (type == ElementType::Storage)
        child->created = child->modified = fileTimeNow();
    node_->children.push_back(child);
    doc_->dirty = true;
    return S_OK;
}

HRESULT Storage::createStream(std::u16string_view name, std::uint32_t mode, StreamPtr& out) {
    out.reset();
    std::shared_ptr<Node> child;
    if (HRESULT hr = addChild(name, mode, ElementType::Stream, child); hr != S_OK)
        return hr;
    out = std::make_shared<Stream>(doc_, child, mode);
    return S_OK;
}

HRESULT Storage::openStorage(std::u16string_view name, std::uint32_t mode, StoragePtr& out) {
    out.reset();
    if (HRESULT hr = checkLive(); hr != S_OK)
        return hr;
    if (name.size() > kMaxNameLength)
        return STG_E_INVALIDNAME;
    auto child = node_->findChild(name);
    if (!child || !child->isStorage())
        return STG_E_FILENOTFOUND;
    // A child handle cannot gain write access that its parent handle lacks.
    if (wantsWrite(mode) && !isWritable())
        return STG_E_ACCESSDENIED;
    out = std::make_shared<Storage>(doc_, child, mode);
    return S_OK;
}

HRESULT Storage::createStorage(std::u16string_view name, std::uint32_t mode, StoragePtr& out) {
    out.reset();
    std::shared_ptr<Node> child;
    if (HRESULT hr = addChild(name, mode, ElementType::Storage, child); hr != S_OK)
        return hr;
    out = std::make_shared<Storage>(doc_, child, mode);
    return S_OK;
}

HRESULT Storage::enumElements(std::unique_ptr<ElementEnumerator>& out) {
    out.reset();
    if (HRESULT hr = checkLive(); hr != S_OK)
        return hr;
    // The entries are copied out, so later changes to the storage do not disturb an enumeration.
    // Sorting is needed because new children are simply appended.
    std::vector<StatInfo> items;
    for (const auto& c : node_->children)
        items.push_back(c->statInfo());
    std::stable_sort(items.begin(), items.end(), [](const StatInfo& a, const StatInfo& b) { return compareNames(a.name, b.name) < 0; });
    out = std::make_unique<ElementEnumerator>(std::move(items));
    return S_OK;
}

HRESULT Storage::destroyElement(std::u16string_view name) {
    if (HRESULT hr = checkWritable(); hr != S_OK)
        return hr;
    // Checked first so that a missing name gives an error and does not mark the document as
    // changed.
    if (!node_->findChild(name))
        return STG_E_FILENOTFOUND;
    node_->removeChild(name);
    doc_->dirty = true;
    return S_OK;
}

// A move is a deep copy followed by removal of the source, which is why only a move needs write
// access here. The two storages may belong to different files.
HRESULT Storage::moveElementTo(std::u16string_view name, Storage& dest, std::u16string_view newName, bool copy) {
    if (HRESULT hr = checkLive(); hr != S_OK)
        return hr;
    if (HRESULT hr = dest.checkWritable(); hr != S_OK)
        return hr;
    if (!copy && !isWritable())
        return STG_E_ACCESSDENIED;
    if (!validNewName(newName))
        return STG_E_INVALIDNAME;
    auto child = node_->findChild(name);
    if (!child)
        return STG_E_FILENOTFOUND;
    // A storage must not go into its own subtree: moving A into A\B would remove the destination
    // together with the source.
    if (child->isStorage() && contains(*child, dest.node_.get()))
        return STG_E_ACCESSDENIED;
    if (HRESULT hr = contentStatus(*child); hr != S_OK)
        return hr;
    auto duplicate = deepCopy(*child);
    duplicate->name = std::u16string(newName);
    dest.node_->removeChild(newName);
    dest.node_->children.push_back(std::move(duplicate));
    dest.doc_->dirty = true;
    if (!copy) {
        node_->removeChild(name);
        // A move changes both documents, and each reaches disk by its own commit.
        doc_->dirty = true;
    }
    return S_OK;
}

HRESULT Storage::copyTo(Storage& dest, bool excludeStorages, bool excludeStreams) {
    if (HRESULT hr = checkLive(); hr != S_OK)
        return hr;
    if (HRESULT hr = dest.checkWritable(); hr != S_OK)
        return hr;
    // A destination inside this storage would make merge add to the tree it is still copying.
    if (contains(*node_, dest.node_.get()))
        return STG_E_ACCESSDENIED;
    // Checked before merge starts, since merge has no error result and could not undo a partial
    // copy.
    if (HRESULT hr = mergeStatus(*node_, excludeStorages, excludeStreams); hr != S_OK)
        return hr;
    merge(*node_, *dest.node_, excludeStorages, excludeStreams);
    dest.doc_->dirty = true;
    return S_OK;
}

HRESULT Storage::stat(StatInfo& out) {
    if (HRESULT hr = checkLive(); hr != S_OK)
        return hr;
    out = node_->statInfo();
    return S_OK;
}

HRESULT Storage::setClass(const Guid& clsid) {
    if (HRESULT hr = checkWritable(); hr != S_OK)
        return hr;
    node_->clsid = clsid;
    doc_->dirty = true;
    return S_OK;
}

HRESULT Storage::setStateBits(std::uint32_t bits, std::uint32_t mask) {
    if (HRESULT hr = checkWritable(); hr != S_OK)
        return hr;
    // Only bits set in mask change. With old bits 0xF0, mask 0x3C and new bits 0x0F, 0xC0 is kept
    // and 0x0C is taken, giving 0xCC.
    node_->stateBits = (node_->stateBits & ~mask) | (bits & mask);
    doc_->dirty = true;
    return S_OK;
}

HRESULT Storage::commit(std::uint32_t) {
    if (HRESULT hr = checkLive(); hr != S_OK)
        return hr;
    // Changes made through a sub-storage are already in the shared document, so there is nothing
    // to write until the root commits. A read-only handle also gets S_OK.
    if (node_ != doc_->root || !isWritable())
        return S_OK;
    return doc_->commit();
}

} // namespace olestorage
