// Reading the directory of a compound file into the element tree. Every link is checked: an
// entry reached twice (a cycle or a shared subtree), a link past the directory, two chains
// starting in one sector or storages nested too deeply make the file damaged.
#include "platform/olestorage/CompoundFile_p.h"

#include <algorithm>
#include <cstring>

namespace olestorage::detail {

namespace {

struct Pending {
    Node* parent;
    std::uint32_t firstChild;
    int depth;
};

} // namespace

std::shared_ptr<Node> Image::makeNode(const std::uint8_t* e) {
    auto node = std::make_shared<Node>();
    std::size_t chars = std::min<std::size_t>(le16(e + 0x40), 64) / 2;
    if (chars > 0)
        --chars; // the terminating NUL
    for (std::size_t i = 0; i < chars; ++i) {
        auto c = static_cast<char16_t>(le16(e + 2 * i));
        if (c == 0)
            break;
        node->name += c;
    }
    node->type = static_cast<ElementType>(e[0x42]);
    std::memcpy(node->clsid.data(), e + 0x50, 16);
    node->stateBits = le32(e + 0x60);
    node->created = le64(e + 0x64);
    node->modified = le64(e + 0x6C);
    if (node->type != ElementType::Stream)
        return node;

    // Version 3 files may carry junk in the high half of the size.
    std::uint64_t size = majorVersion_ == 3 ? le32(e + 0x78) : le64(e + 0x78);
    if (size == 0)
        return node;
    std::uint32_t start = le32(e + 0x74);
    std::vector<std::uint32_t> sectors;
    HRESULT status;
    bool mini = size < kMiniStreamCutoff;
    claimStart(start, mini);
    if (mini) {
        status = miniStatus_;
        if (status == S_OK)
            status = chainOf(start, (size + kMiniSectorSize - 1) / kMiniSectorSize, miniFat_,
                             miniStreamCapacity_ / kMiniSectorSize, sectors);
    } else {
        status = chainOf(start, (size + sectorSize_ - 1) / sectorSize_, fat_, sectorCount_, sectors);
    }
    node->content = std::make_shared<SourceContent>(shared_from_this(), std::move(sectors), mini, size, status);
    return node;
}

void Image::claimStart(std::uint32_t sector, bool mini) {
    if (!mini && (sector == ENDOFCHAIN || sector == FREESECT || sector == FATSECT || sector == DIFSECT))
        return;
    if (!(mini ? miniStarts_ : fatStarts_).insert(sector).second)
        sharedStart_ = true;
}

HRESULT Image::buildTree(const std::vector<std::uint8_t>& dir, std::shared_ptr<Node>& root) {
    std::size_t count = dir.size() / kDirEntrySize;
    auto entry = [&](std::uint32_t id) { return dir.data() + static_cast<std::size_t>(id) * kDirEntrySize; };
    const std::uint8_t* rootEntry = entry(0);
    if (rootEntry[0x42] != static_cast<std::uint8_t>(ElementType::Root))
        return STG_E_DOCFILECORRUPT;

    // The root entry describes the mini stream, which holds the contents of the small streams.
    std::uint64_t miniSize = majorVersion_ == 3 ? le32(rootEntry + 0x78) : le64(rootEntry + 0x78);
    // Every chain owns its sectors: two that start in the same sector are cross-linked.
    claimStart(firstDirSector_, false);
    claimStart(firstMiniFatSector_, false);
    if (difatSectorCount_ > 0)
        claimStart(firstDifatSector_, false);
    if (miniSize > 0) {
        claimStart(le32(rootEntry + 0x74), false);
        miniStatus_ = chainOf(le32(rootEntry + 0x74), (miniSize + sectorSize_ - 1) / sectorSize_, fat_, sectorCount_,
                              miniStreamSectors_);
        // Only what the root entry declares is mini stream: a small stream reaching past it is
        // damaged, even where the last sector would hold it.
        if (miniStatus_ == S_OK)
            miniStreamCapacity_ = (miniSize + kMiniSectorSize - 1) / kMiniSectorSize * kMiniSectorSize;
        else
            miniStreamSectors_.clear();
    }

    auto rootNode = makeNode(rootEntry);
    rootNode->name = u"Root Entry";
    std::vector<bool> seen(count, false);
    seen[0] = true;
    std::vector<Pending> work{{rootNode.get(), le32(rootEntry + 0x4C), 1}};
    std::vector<std::uint32_t> siblings;
    while (!work.empty()) {
        Pending p = work.back();
        work.pop_back();
        siblings.assign(1, p.firstChild);
        while (!siblings.empty()) {
            std::uint32_t id = siblings.back();
            siblings.pop_back();
            if (id == NOSTREAM)
                continue;
            if (id >= count || seen[id])
                return STG_E_DOCFILECORRUPT;
            seen[id] = true;
            const std::uint8_t* e = entry(id);
            const std::uint8_t type = e[0x42];
            const bool isStorage = type == static_cast<std::uint8_t>(ElementType::Storage);
            const bool isStream = type == static_cast<std::uint8_t>(ElementType::Stream);
            const std::uint32_t child = le32(e + 0x4C);
            siblings.push_back(le32(e + 0x44));
            siblings.push_back(le32(e + 0x48));
            Node* below = nullptr; // the node the entry's children join, if any
            if (p.parent) {
                if (!isStorage && !isStream)
                    return STG_E_DOCFILECORRUPT;
                auto node = makeNode(e);
                p.parent->children.push_back(node);
                if (isStorage)
                    below = node.get();
            } else if (isStream) {
                makeNode(e); // hidden, but its chain still owns its first sector
            } else if (!isStorage && type != 0) {
                return STG_E_DOCFILECORRUPT;
            }
            // What hangs below a stream (it has no children of its own) is no part of the tree,
            // yet it must consist of entries of this directory, each reached once.
            if (child != NOSTREAM || isStorage) {
                if (p.depth >= kMaxStorageDepth)
                    return STG_E_DOCFILECORRUPT;
                work.push_back({below, child, p.depth + 1});
            }
        }
    }
    if (sharedStart_)
        return STG_E_DOCFILECORRUPT;
    root = std::move(rootNode);
    return S_OK;
}

} // namespace olestorage::detail
