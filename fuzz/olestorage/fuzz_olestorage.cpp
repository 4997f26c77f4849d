// Feeds arbitrary bytes to the compound-file reader as a file, reads every stream of every
// storage, copies the whole file through the writer and commits it.
#include <cstdint>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/olestorage/Storage.h"
#include "platform/os/Files.h"

using namespace olestorage;

namespace {

// The process id keeps fuzzers running side by side from overwriting each other's files.
std::u16string tempPath(const char* tag) {
    return os::fromNativePath("/tmp/fuzz_olestorage_" + std::to_string(getpid()) + tag);
}

// Walks the tree depth first and ignores what it reads. The depth limit bounds the recursion on
// files with very deep nesting: levels 0 to 80 are listed, level 81 returns at once.
void readAll(Storage& storage, int depth) {
    std::unique_ptr<ElementEnumerator> list;
    if (depth > 80 || storage.enumElements(list) != S_OK)
        return;
    StatInfo item;
    char buf[4096];
    while (list->next(item) == S_OK) {
        if (item.type == ElementType::Stream) {
            StreamPtr s;
            if (storage.openStream(item.name, STGM_READ | STGM_SHARE_EXCLUSIVE, s) != S_OK)
                continue;
            // Starts at 1 only to enter the loop, which ends at the first read that fails or
            // delivers no bytes.
            std::uint32_t got = 1;
            while (got > 0 && s->read(buf, sizeof buf, &got) == S_OK) {
            }
        } else {
            StoragePtr sub;
            if (storage.openStorage(item.name, STGM_READ | STGM_SHARE_EXCLUSIVE, sub) == S_OK)
                readAll(*sub, depth + 1);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built once per process; each input reuses the same two files.
    static const std::u16string in = tempPath(".in"), out = tempPath(".out");
    if (os::writeFileAtomically(in, std::string_view(reinterpret_cast<const char*>(data), size)) != os::ERROR_SUCCESS_)
        return 0;
    StoragePtr source;
    if (openStorage(in, STGM_READ | STGM_SHARE_DENY_WRITE, source) == S_OK) {
        readAll(*source, 0);
        StoragePtr copy;
        if (createStorage(out, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, copy) == S_OK) {
            // Neither result is checked, as a damaged source may fail to copy; the commit runs on
            // whatever arrived.
            source->copyTo(*copy);
            copy->commit();
        }
    }
    return 0;
}
