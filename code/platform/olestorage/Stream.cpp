// Stream handles: reading, writing and seeking one stream of a compound file.
#include "platform/olestorage/Storage.h"

#include "platform/olestorage/CompoundFile_p.h"

namespace olestorage {

using namespace detail;

namespace {
// The limit is 4 GiB minus one byte. write and setSize refuse to pass it with STG_E_MEDIUMFULL,
// while seek may still set a position beyond it.
constexpr std::uint64_t kMaxStreamSize = 0xFFFFFFFFull;
}

Stream::Stream(std::shared_ptr<Document> doc, std::shared_ptr<Node> node, std::uint32_t mode)
    : doc_(std::move(doc)), node_(std::move(node)), mode_(mode) {}

Stream::~Stream() = default;

// The node is shared, so an element can be removed while handles to it remain. The methods below
// ask this first and then give STG_E_REVERTED.
HRESULT Stream::checkLive() const { return node_->removed ? STG_E_REVERTED : S_OK; }

HRESULT Stream::read(void* buffer, std::uint32_t count, std::uint32_t* done) {
    // Zeroed before the checks, so an early return still reports no bytes.
    if (done)
        *done = 0;
    if (HRESULT hr = checkLive(); hr != S_OK)
        return hr;
    // The low two bits of the mode hold the access: 0 read, 1 write, 2 both.
    if ((mode_ & 3) == STGM_WRITE)
        return STG_E_ACCESSDENIED;
    if (!node_->content || count == 0)
        return S_OK;
    std::size_t got = 0;
    HRESULT hr = node_->content->read(position_, buffer, count, got);
    // The position moves by what was really read, even when the read ends in an error.
    position_ += got;
    if (done)
        *done = static_cast<std::uint32_t>(got);
    return hr;
}

HRESULT Stream::write(const void* buffer, std::uint32_t count, std::uint32_t* written) {
    if (written)
        *written = 0;
    if (HRESULT hr = checkLive(); hr != S_OK)
        return hr;
    if ((mode_ & 3) == STGM_READ || !doc_->writable)
        return STG_E_ACCESSDENIED;
    // The sum can't wrap: seek keeps the position within INT64_MAX and count has 32 bits.
    if (position_ + count > kMaxStreamSize)
        return STG_E_MEDIUMFULL;
    BufferContent* content = nullptr;
    if (HRESULT hr = makeWritable(*node_, content); hr != S_OK)
        return hr;
    // Set before the bytes go in, so a write that fails midway still leaves the document marked as
    // changed.
    doc_->dirty = true;
    if (HRESULT hr = content->write(position_, buffer, count); hr != S_OK)
        return hr;
    position_ += count;
    if (written)
        *written = count;
    return S_OK;
}

HRESULT Stream::seek(std::int64_t offset, int origin, std::uint64_t* newPosition) {
    if (HRESULT hr = checkLive(); hr != S_OK)
        return hr;
    std::int64_t base;
    switch (origin) {
    case 0:
        base = 0;
        break;
    case 1:
        base = static_cast<std::int64_t>(position_);
        break;
    case 2:
        base = static_cast<std::int64_t>(node_->content ? node_->content->size() : 0);
        break;
    default:
        return STG_E_INVALIDFUNCTION;
    }
    // base is never negative, so only a positive offset can overflow. From position 10, an offset
    // of -11 would give -1 and is refused; a position past the end is allowed.
    if ((offset < 0 && base + offset < 0) || (offset > 0 && base > INT64_MAX - offset))
        return STG_E_INVALIDFUNCTION;
    position_ = static_cast<std::uint64_t>(base + offset);
    if (newPosition)
        *newPosition = position_;
    return S_OK;
}

HRESULT Stream::setSize(std::uint64_t size) {
    if (HRESULT hr = checkLive(); hr != S_OK)
        return hr;
    if ((mode_ & 3) == STGM_READ || !doc_->writable)
        return STG_E_ACCESSDENIED;
    if (size > kMaxStreamSize)
        return STG_E_MEDIUMFULL;
    BufferContent* content = nullptr;
    if (HRESULT hr = makeWritable(*node_, content); hr != S_OK)
        return hr;
    doc_->dirty = true;
    // The position stays where it was, even if the stream is now shorter.
    return content->setSize(size);
}

HRESULT Stream::stat(StatInfo& out) {
    if (HRESULT hr = checkLive(); hr != S_OK)
        return hr;
    out = node_->statInfo();
    return S_OK;
}

} // namespace olestorage
