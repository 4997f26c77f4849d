#include "workflow/placement/PlacementNames.h"

#include "utils/PathUtils.h"
#include "utils/TextConversion.h"
#include "workflow/placement/IFileManager.h"

namespace {
constexpr unsigned kLastNumber = 9998;
}

std::u16string makeUniquePath(const std::u16string& path, IFileManager& files) {
    try {
        if (!files.fileExists(path))
            return path;
        const std::u16string folder = qvutils::parent(path);
        const std::u16string stem = qvutils::stem(path);
        const std::u16string extension = qvutils::extension(path);
        for (unsigned n = 1; n <= kLastNumber; ++n) {
            std::u16string candidate =
                qvutils::join(folder, stem + u"(" + qvutils::decimalText(n) + u")" + extension);
            if (!files.fileExists(candidate))
                return candidate;
        }
    } catch (...) {
    }
    return {};
}

std::u16string makeTempSiblingName(const std::u16string& path, const std::u16string& suffix) {
    if (path.empty() || suffix.empty())
        return path;
    return qvutils::join(qvutils::parent(path), qvutils::stem(path) + suffix + qvutils::extension(path));
}
