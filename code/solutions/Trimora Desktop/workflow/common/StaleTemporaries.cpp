#include "workflow/common/StaleTemporaries.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/Files.h"
#include "workflow/common/WorkFolder.h"

namespace {

constexpr std::int64_t kStaleNs = 24LL * 3600 * 1000000000;

} // namespace

void removeStaleTemporaries() {
    const std::u16string temp = os::tempDirectory();
    os::removeStaleTempFiles(temp, u"trm", kStaleNs);
    std::vector<std::u16string> names;
    if (os::listDirectory(temp, names) != os::ERROR_SUCCESS_)
        return;
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    for (const auto& name : names) {
        os::FileInfo info;
        const std::u16string folder = temp + name;
        // Failures leave it for a later start.
        if (WorkFolder::isWorkFolderName(name) && os::fileInfo(folder, info) == os::ERROR_SUCCESS_ &&
            info.isDirectory && now - info.modifiedNs > kStaleNs)
            os::removeOwnFolderTree(folder, WorkFolder::kDepth);
    }
}
