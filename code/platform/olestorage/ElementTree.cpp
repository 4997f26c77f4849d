// The element tree that storage and stream handles work on, and the contents of streams being
// written (memory first, an unlinked temporary file once large).
#include "platform/olestorage/CompoundFile_p.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/os/Files.h"

namespace olestorage::detail {

// Looks at direct children only. It compares with sameName, as removeChild does, so a name that is
// found here is also the one removed there.
std::shared_ptr<Node> Node::findChild(std::u16string_view childName) const {
    for (const auto& c : children)
        if (sameName(c->name, childName))
            return c;
    return nullptr;
}

namespace {

// Nodes are shared, so a handle can outlive the removal of its element; the flag reaches the whole
// subtree for that reason. The explicit work list keeps deep nesting from using up the call stack.
void markRemoved(Node& node) {
    std::vector<Node*> work{&node};
    while (!work.empty()) {
        Node* n = work.back();
        work.pop_back();
        n->removed = true;
        for (auto& c : n->children)
            work.push_back(c.get());
    }
}

} // namespace

void Node::removeChild(std::u16string_view childName) {
    auto it = std::find_if(children.begin(), children.end(), [&](const auto& c) { return sameName(c->name, childName); });
    if (it == children.end())
        return;
    // Marking comes before erase, which invalidates the iterator and may drop the last reference
    // to the node. A name that is not found is no error.
    markRemoved(**it);
    children.erase(it);
}

StatInfo Node::statInfo() const {
    StatInfo s;
    s.name = name;
    s.type = type;
    s.size = content ? content->size() : 0;
    s.clsid = clsid;
    s.stateBits = stateBits;
    s.created = created;
    s.modified = modified;
    return s;
}

// Copies the nodes but shares each stream's content, so the cost does not depend on stream sizes;
// makeWritable separates the two sides at the first change. The `removed` flag is not carried
// over.
std::shared_ptr<Node> deepCopy(const Node& node) {
    auto copy = std::make_shared<Node>();
    std::vector<std::pair<const Node*, Node*>> work{{&node, copy.get()}};
    while (!work.empty()) {
        auto [from, to] = work.back();
        work.pop_back();
        to->name = from->name;
        to->type = from->type;
        to->clsid = from->clsid;
        to->stateBits = from->stateBits;
        to->created = from->created;
        to->modified = from->modified;
        to->content = from->content;
        for (const auto& c : from->children) {
            // The raw pointer put on the work list stays valid while `children` grows, because the
            // vector moves its shared pointers and not the nodes.
            to->children.push_back(std::make_shared<Node>());
            work.push_back({c.get(), to->children.back().get()});
        }
    }
    return copy;
}

// Compares by address, not by name, and the root of the tree counts as contained in itself.
bool contains(const Node& tree, const Node* node) {
    std::vector<const Node*> work{&tree};
    while (!work.empty()) {
        const Node* n = work.back();
        work.pop_back();
        if (n == node)
            return true;
        for (const auto& c : n->children)
            work.push_back(c.get());
    }
    return false;
}

HRESULT contentStatus(const Node& tree) {
    std::vector<const Node*> work{&tree};
    while (!work.empty()) {
        const Node* n = work.back();
        work.pop_back();
        if (n->content && n->content->status() != S_OK)
            return n->content->status();
        for (const auto& c : n->children)
            work.push_back(c.get());
    }
    return S_OK;
}

// Copy on write: hands out a buffer that belongs to this stream alone. Content that is shared, or
// of another kind, is first copied into a new BufferContent; a stream without content gets an
// empty one.
HRESULT makeWritable(Node& stream, BufferContent*& out) {
    auto* own = dynamic_cast<BufferContent*>(stream.content.get());
    if (own && stream.content.use_count() == 1) {
        out = own;
        return S_OK;
    }
    auto fresh = std::make_shared<BufferContent>();
    if (stream.content) {
        if (HRESULT hr = stream.content->status(); hr != S_OK)
            return hr;
        // Copies in pieces of 65536 bytes, so a large stream never sits in memory whole: 150000
        // bytes take reads of 65536, 65536 and 18928.
        std::vector<std::uint8_t> chunk(1 << 16);
        std::uint64_t pos = 0, size = stream.content->size();
        while (pos < size) {
            std::size_t got = 0;
            if (HRESULT hr = stream.content->read(pos, chunk.data(), chunk.size(), got); hr != S_OK)
                return hr;
            // Nothing read before the stated size is an error; without this test the loop would
            // not end.
            if (got == 0)
                return STG_E_READFAULT;
            if (HRESULT hr = fresh->write(pos, chunk.data(), got); hr != S_OK)
                return hr;
            pos += got;
        }
    }
    // The node changes only once the copy is complete, so a failure above leaves the stream with
    // its old content.
    out = fresh.get();
    stream.content = std::move(fresh);
    return S_OK;
}

BufferContent::~BufferContent() {
    if (fd_ >= 0)
        ::close(fd_);
}

HRESULT BufferContent::read(std::uint64_t position, void* buffer, std::size_t count, std::size_t& got) const {
    got = 0;
    if (position >= size_)
        return S_OK;
    // The minimum is taken in 64 bits before narrowing. With size 100, a read of 64 bytes at 90
    // returns 10.
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - position));
    if (fd_ < 0) {
        std::memcpy(buffer, memory_.data() + position, count);
        got = count;
        return S_OK;
    }
    if (HRESULT hr = preadAll(fd_, position, buffer, count, got); hr != S_OK)
        return hr;
    // Holes left by writes past the end read as zeros; a short read means the same.
    if (got < count)
        std::memset(static_cast<std::uint8_t*>(buffer) + got, 0, count - got);
    got = count;
    return S_OK;
}

// Moves the content from memory to a file, for good: nothing returns it to memory when it shrinks.
// Until `fd_` is set near the end, a failure leaves the memory copy in use.
HRESULT BufferContent::spill(std::uint64_t neededSize) {
    std::u16string path;
    if (os::Win32Error e = os::getTempFileName(os::tempDirectory(), u"trm", path); e != os::ERROR_SUCCESS_)
        return e == os::ERROR_DISK_FULL ? STG_E_MEDIUMFULL : STG_E_INSUFFICIENTMEMORY;
    std::string native = os::nativePath(path);
    int fd = ::open(native.c_str(), O_RDWR | O_CLOEXEC);
    // errno is saved because unlink may change it. The name is removed at once, whether or not the
    // open worked; the data lives until the descriptor is closed.
    int err = errno;
    ::unlink(native.c_str());
    if (fd < 0)
        return resultFromErrno(err);
    if (HRESULT hr = pwriteAll(fd, 0, memory_.data(), memory_.size()); hr != S_OK) {
        ::close(fd);
        return hr;
    }
    // Extends the file to the size about to be needed, so the gap up to it reads as zeros and a
    // full disk quota or size limit may show before the switch.
    if (::ftruncate(fd, static_cast<off_t>(std::max<std::uint64_t>(neededSize, size_))) != 0) {
        int e = errno;
        ::close(fd);
        return resultFromErrno(e);
    }
    fd_ = fd;
    // Swapping with an empty vector releases the storage, which clear() would keep.
    std::vector<std::uint8_t>().swap(memory_);
    return S_OK;
}

HRESULT BufferContent::write(std::uint64_t position, const void* data, std::size_t count) {
    std::uint64_t end = position + count;
    if (fd_ < 0 && end > kMemoryLimit)
        if (HRESULT hr = spill(end); hr != S_OK)
            return hr;
    if (fd_ < 0) {
        if (end > memory_.size())
            memory_.resize(static_cast<std::size_t>(end));
        // With nothing to copy, either pointer may be null, which memcpy does not allow even for
        // zero bytes.
        if (count > 0)
            std::memcpy(memory_.data() + position, data, count);
    } else if (HRESULT hr = pwriteAll(fd_, position, data, count); hr != S_OK) {
        return hr;
    }
    // Overwriting inside the stream must not shorten it: with size 100, ten bytes written at 20
    // end at 30 and the size stays 100.
    size_ = std::max(size_, end);
    return S_OK;
}

// Shrinking really drops the tail in both forms, so growing again shows zeros and not the old
// bytes.
HRESULT BufferContent::setSize(std::uint64_t size) {
    if (fd_ < 0 && size > kMemoryLimit)
        if (HRESULT hr = spill(size); hr != S_OK)
            return hr;
    if (fd_ < 0)
        memory_.resize(static_cast<std::size_t>(size));
    else if (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
        return resultFromErrno(errno);
    size_ = size;
    return S_OK;
}

} // namespace olestorage::detail
