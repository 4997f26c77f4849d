// Reads arbitrary bytes as a PowerPoint 97-2003 presentation's record streams: the input is a
// 16-bit length, that many bytes of "Current User", and the "PowerPoint Document" stream, whose
// bytes also stand as the "Pictures" stream (picture store entries point into it). The streams go
// into a compound file, which goes through the presentation driver as the workflow runs it:
// embedded presentations, embedded objects (flattened for odd sizes), the drawing, the pictures,
// and the presentation written back. Seeds: make_seeds.py.
#include <cstdint>
#include <string>

#include "DrawingBytes.h"
#include "engine/errors/Exception.h"
#include "engine/ppt/PowerPointPresentation.h"
#include "platform/olestorage/Storage.h"
#include "platform/os/Files.h"
#include "support/ScratchPath.h"

using namespace olestorage;

namespace {

bool writeStream(Storage& root, const std::u16string& name, const std::uint8_t* data, std::size_t size) {
    StreamPtr s;
    return root.createStream(name, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, s) == S_OK &&
           s->write(data, static_cast<std::uint32_t>(size), nullptr) == S_OK;
}

using Settings = drawingtest::TestSettings;
using drawingtest::QuietProgress;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::size_t userSize = std::min<std::size_t>(data[0] | data[1] << 8, size - 2);
    static const std::u16string in = scratchPath("fuzz_ppt_document", ".in"), out = scratchPath("fuzz_ppt_document", ".out");
    {
        StoragePtr root;
        if (createStorage(in, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, root) != S_OK ||
            !writeStream(*root, u"Current User", data + 2, userSize) ||
            !writeStream(*root, u"PowerPoint Document", data + 2 + userSize, size - 2 - userSize) ||
            !writeStream(*root, u"Pictures", data + 2 + userSize, size - 2 - userSize) ||
            root->commit() != S_OK)
            return 0;
    }
    try {
        Settings settings;
        settings.flatten = size % 2 == 1;
        QuietProgress progress;
        PowerPointPresentation presentation(in, out, false, false);
        if (!presentation.isReadable() || presentation.isEncrypted())
            return 0;
        presentation.addProgressWork(progress);
        presentation.writeBackEmbeddedPresentations(settings, progress);
        if (presentation.optimize(settings, progress)) {
            presentation.save();
            presentation.commitOutput();
        }
    } catch (const Exception&) {
        // A damaged presentation is a clean failure.
    }
    return 0;
}
