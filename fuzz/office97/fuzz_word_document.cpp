// Reads arbitrary bytes as the streams of a Word 97-2003 document: a 32-bit length and that many
// bytes of "WordDocument" (FIB, text, property pages, pictures of the store), a 32-bit length and
// the "1Table" bytes (piece table, bin tables, field tables, drawing group), the rest as "Data";
// beside them one embedded object in "ObjectPool". Runs the driver as the workflow does, objects
// flattened for odd sizes. Seeds: make_seeds.py.
#include <cstdint>
#include <string>

#include "DrawingBytes.h"
#include "engine/doc/WordDocument.h"
#include "engine/errors/Exception.h"
#include "engine/records/LittleEndian.h"
#include "platform/olestorage/Storage.h"
#include "platform/os/Files.h"
#include "support/ScratchPath.h"

using namespace olestorage;

namespace {

bool writeStream(Storage& storage, const std::u16string& name, const std::uint8_t* data, std::size_t size) {
    StreamPtr s;
    return storage.createStream(name, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, s) == S_OK &&
           s->write(data, static_cast<std::uint32_t>(size), nullptr) == S_OK;
}

// The next length-prefixed part of the input; false when the input ends first.
bool take(const std::uint8_t*& data, std::size_t& size, const std::uint8_t*& part, std::size_t& partSize) {
    if (size < 4)
        return false;
    partSize = le::u32(data);
    if (partSize > size - 4)
        return false;
    part = data + 4;
    data += 4 + partSize;
    size -= 4 + partSize;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::u16string in = scratchPath("fuzz_word_document", ".in"), out = scratchPath("fuzz_word_document", ".out");
    const bool flatten = size % 2 == 1;
    const std::uint8_t *main, *table;
    std::size_t mainSize, tableSize;
    if (!take(data, size, main, mainSize) || !take(data, size, table, tableSize))
        return 0;
    {
        StoragePtr root, pool, object;
        const std::uint8_t objInfo[6] = {0, 0, 3, 0, 0, 0};
        if (createStorage(in, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, root) != S_OK ||
            !writeStream(*root, u"WordDocument", main, mainSize) || !writeStream(*root, u"1Table", table, tableSize) ||
            !writeStream(*root, u"Data", data, size) ||
            root->createStorage(u"ObjectPool", STGM_READWRITE | STGM_SHARE_EXCLUSIVE, pool) != S_OK ||
            pool->createStorage(u"_1234", STGM_READWRITE | STGM_SHARE_EXCLUSIVE, object) != S_OK ||
            !writeStream(*object, u"\u0003ObjInfo", objInfo, sizeof objInfo) || root->commit() != S_OK)
            return 0;
    }
    try {
        drawingtest::TestSettings settings;
        settings.flatten = flatten;
        drawingtest::QuietProgress progress;
        WordDocument document(in, out, false, true, false);
        if (document.isEncrypted() || document.isComplex())
            return 0;
        document.addProgressWork(progress);
        if (document.optimize(settings, progress)) {
            document.save();
            document.commitOutput();
        }
    } catch (const Exception&) {
        // A damaged document is a clean failure.
    }
    return 0;
}
