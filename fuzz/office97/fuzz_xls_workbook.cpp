// Reads arbitrary bytes as the "Workbook" stream of an Excel 97-2003 file, beside a "\001CompObj"
// stream and one embedded-object storage, and runs the Excel driver as the workflow does: the
// records, the drawings and their shapes, the objects (flattened for odd sizes), the pictures and
// the stream written back. Seeds: make_seeds.py.
#include <cstdint>
#include <string>

#include "DrawingBytes.h"
#include "engine/errors/Exception.h"
#include "engine/xls/Excel.h"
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::u16string in = scratchPath("fuzz_xls_workbook", ".in"), out = scratchPath("fuzz_xls_workbook", ".out");
    {
        StoragePtr root, object;
        const std::uint8_t compObj[4] = {1, 0, 0xFE, 0xFF};
        if (createStorage(in, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, root) != S_OK ||
            !writeStream(*root, u"Workbook", data, size) || !writeStream(*root, u"\u0001CompObj", compObj, sizeof compObj) ||
            root->createStorage(u"MBD00000001", STGM_READWRITE | STGM_SHARE_EXCLUSIVE, object) != S_OK ||
            root->commit() != S_OK)
            return 0;
    }
    try {
        drawingtest::TestSettings settings;
        settings.flatten = size % 2 == 1;
        drawingtest::QuietProgress progress;
        Excel excel(in, out, false, true);
        if (excel.isEncrypted())
            return 0;
        excel.addProgressWork(progress);
        if (excel.optimize(settings, progress)) {
            excel.save();
            excel.commitOutput();
        }
    } catch (const Exception&) {
        // A damaged workbook is a clean failure.
    }
    return 0;
}
