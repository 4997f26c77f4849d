#include "launcher/AttachmentFolder.h"

#include <algorithm>

#include "platform/os/Files.h"
#include "platform/os/Text.h"
#include "utils/PathUtils.h"

namespace {

// One subfolder per attachment, and room for what the desktop program may leave beside a file.
constexpr int kFolderDepth = 4;
// A run takes minutes: a folder of a day ago is one whose host ended before the run did.
constexpr std::int64_t kLeftFolderNs = 24LL * 3600 * 1000000000;
// mkdtemp's part of the name: six letters or digits.
constexpr std::size_t kRandomPart = 6;

bool isLetterOrDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

AttachmentFolder::~AttachmentFolder() { remove(); }

os::Win32Error AttachmentFolder::create(std::u16string_view prefix) {
    remove();
    os::removeOldOwnFolders(
        os::tempDirectory(),
        [prefix](std::u16string_view name) {
            return name.size() == prefix.size() + kRandomPart && name.starts_with(prefix) &&
                   std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), isLetterOrDigit);
        },
        kLeftFolderNs, kFolderDepth);
    return os::createTempDirectory(prefix, folder_);
}

os::Win32Error AttachmentFolder::pathFor(std::size_t index, const std::u16string& name, std::u16string& path) const {
    path.clear();
    if (folder_.empty())
        return os::ERROR_INVALID_PARAMETER;
    const std::u16string subfolder = qvutils::join(folder_, os::fromNativePath(std::to_string(index)));
    if (const os::Win32Error e = os::createDirectory(subfolder, 0700); e != os::ERROR_SUCCESS_)
        return e;
    path = qvutils::join(subfolder, safeFileName(name));
    return os::ERROR_SUCCESS_;
}

void AttachmentFolder::remove() {
    if (!folder_.empty())
        os::removeOwnFolderTree(folder_, kFolderDepth);
    folder_.clear();
}

std::u16string AttachmentFolder::safeFileName(const std::u16string& name) {
    std::u16string result;
    for (const char16_t c : name.substr(name.find_last_of(u"/\\") + 1))
        result.push_back(c < 0x20 || c == 0x7F ? u'_' : c);
    return result.empty() || result == u"." || result == u".." ? u"attachment" : result;
}
