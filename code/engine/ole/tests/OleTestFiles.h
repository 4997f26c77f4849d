// Small compound files for the tests, written through the storage layer.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/olestorage/PropertySet.h"
#include "platform/olestorage/Storage.h"
#include "platform/os/Files.h"
#include "platform/os/Text.h"

namespace oletest {

inline std::u16string wide(const std::filesystem::path& p) { return os::fromNativePath(p.string()); }

// Elements by path: "Name" is a stream in the root, "A/B/Name" one inside storages A and B; a
// path ending in "/" is an (empty) storage.
inline void makeFile(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::string>>& elements,
                     const olestorage::Guid& rootClass = {}) {
    using namespace olestorage;
    StoragePtr root;
    // A failing ASSERT returns from this helper, not from the calling test, which then goes on
    // with an incomplete file.
    ASSERT_EQ(createStorage(wide(path), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, root), S_OK);
    for (const auto& [name, bytes] : elements) {
        StoragePtr at = root;
        std::size_t start = 0, slash;
        // Each turn enters one storage. For "ObjectPool/_1/a" start goes from 0 to 11 and then 14,
        // which leaves "a" as the stream name.
        while ((slash = name.find('/', start)) != std::string::npos) {
            std::u16string part = os::fromNativePath(name.substr(start, slash - start));
            StoragePtr next;
            // Opening is tried first because an earlier element may have made the storage already,
            // as when two streams share one parent.
            if (at->openStorage(part, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, next) != S_OK) {
                ASSERT_EQ(at->createStorage(part, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, next), S_OK);
            }
            at = next;
            start = slash + 1;
        }
        // The path ended in "/", so the storage just entered is the whole element and there is no
        // stream to write.
        if (start == name.size())
            continue;
        StreamPtr s;
        ASSERT_EQ(at->createStream(os::fromNativePath(name.substr(start)), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, s), S_OK);
        ASSERT_EQ(s->write(bytes.data(), static_cast<std::uint32_t>(bytes.size()), nullptr), S_OK);
    }
    ASSERT_EQ(root->setClass(rootClass), S_OK);
    ASSERT_EQ(root->commit(), S_OK);
}

// Every element below the root as "path" (storages end in "/"), sorted.
inline std::vector<std::string> listFile(const std::filesystem::path& path) {
    using namespace olestorage;
    std::vector<std::string> out;
    StoragePtr root;
    // The marker sets a file that cannot be opened apart from a storage with no elements, which
    // gives an empty list.
    if (openStorage(wide(path), STGM_READ | STGM_SHARE_DENY_WRITE, root) != S_OK)
        return {"<not a storage>"};
    std::vector<std::pair<StoragePtr, std::string>> work{{root, ""}};
    while (!work.empty()) {
        // The pair is copied, not referenced, because pop_back destroys the entry and the
        // push_back below may move the rest.
        auto [storage, prefix] = work.back();
        work.pop_back();
        std::unique_ptr<ElementEnumerator> list;
        storage->enumElements(list);
        StatInfo item;
        while (list->next(item) == S_OK) {
            std::string name = prefix + *os::utf16ToUtf8(item.name);
            if (item.type == ElementType::Stream) {
                out.push_back(name);
            } else {
                out.push_back(name + "/");
                StoragePtr sub;
                storage->openStorage(item.name, STGM_READ | STGM_SHARE_EXCLUSIVE, sub);
                work.push_back({sub, name + "/"});
            }
        }
    }
    // Storages are taken from the end of the work list, so the order found is not that of the
    // names. Sorting puts a storage before its children, as "A/" is a prefix of "A/b".
    std::sort(out.begin(), out.end());
    return out;
}

inline std::string readStream(const std::filesystem::path& path, const std::u16string& name) {
    using namespace olestorage;
    StoragePtr root;
    StreamPtr s;
    // The name is looked up in the root alone. A file that does not open and an absent stream give
    // the same marker.
    if (openStorage(wide(path), STGM_READ | STGM_SHARE_DENY_WRITE, root) != S_OK ||
        root->openStream(name, STGM_READ | STGM_SHARE_EXCLUSIVE, s) != S_OK)
        return "<missing>";
    StatInfo info;
    s->stat(info);
    std::string out(info.size, '\0');
    s->read(out.data(), static_cast<std::uint32_t>(out.size()), nullptr);
    return out;
}

// A document summary stream whose first section holds PIDDSI_VERSION (0x17) as VT_I4.
inline std::string summaryWithVersion(std::uint32_t version) {
    std::string s;
    // Appends the lowest byte first, so 0x00110000 becomes 00 00 11 00.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s += static_cast<char>(v >> (8 * i));
    };
    u32(0xFFFE);
    u32(0x00020006);
    s.append(16, '\0');
    u32(1);
    auto fmtid = olestorage::FMTID_DocSummaryInformation;
    s.append(reinterpret_cast<const char*>(fmtid.data()), 16);
    // Offset of the section from the start of the stream: 4 + 4 + 16 + 4 bytes of header, then 16
    // for the format id and 4 for this field make 48.
    u32(48);
    // Size of the section, counting this field: six values of 4 bytes.
    u32(24);
    u32(1);
    u32(0x17);
    // Offset of the value from the start of the section: size, count, property id and this field
    // take 4 bytes each.
    u32(16);
    u32(3); // VT_I4
    u32(version);
    return s;
}

} // namespace oletest
