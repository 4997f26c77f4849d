/*
 * Clears day-old temporary files and work folders out of the temporary folder, picking the folders
 * by WorkFolder's own name check.
 */
#include "workflow/common/StaleTemporaries.h"

#include <cstdint>
#include <string>

#include "platform/os/Files.h"
#include "platform/os/LiveTemporary.h"
#include "workflow/common/WorkFolder.h"

namespace {

// The LL suffix makes the whole product 64-bit; it would overflow a 32-bit int.
constexpr std::int64_t kStaleNs = 24LL * 3600 * 1000000000;

} // namespace

void removeStaleTemporaries() {
    const std::u16string temp = os::tempDirectory();
    os::removeStaleTempFiles(temp, u"trm", kStaleNs);
    // Failures leave a folder for a later start.
    os::removeOldOwnFolders(temp, WorkFolder::isWorkFolderName, kStaleNs, os::LiveTemporary::kFolderDepth);
}
