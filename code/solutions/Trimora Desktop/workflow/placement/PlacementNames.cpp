/*
 * Builds file names that stay within the length limit and finds free ones by asking the file
 * manager. Cutting reserves room for the number that makeUniquePath may add later, so a fitted
 * name can be numbered without being cut again.
 */
#include "workflow/placement/PlacementNames.h"

#include "platform/os/Files.h"
#include "utils/PathUtils.h"
#include "utils/TextConversion.h"
#include "workflow/placement/IFileManager.h"

namespace {
constexpr unsigned kLastNumber = 9998;
// Must stay the widest text kLastNumber can produce, or a numbered name could outgrow the room
// kept for it.
constexpr std::u16string_view kLongestNumber = u"(9998)";

bool fits(std::u16string_view before, std::u16string_view stem, std::u16string_view after) {
    return os::fileNameFits(std::u16string(before) + std::u16string(stem) + std::u16string(after) +
                            std::u16string(kLongestNumber));
}
} // namespace

std::u16string fittedFileName(std::u16string_view before, std::u16string_view stem, std::u16string_view after) {
    std::u16string_view cut = stem;
    // When nothing would fit, the name stays whole and writing it fails with a plain reason.
    if (fits(before, {}, after)) {
        // Ends at the latest with an empty stem, which the check above showed to fit.
        while (!fits(before, cut, after)) {
            // Whole characters only: a surrogate pair goes together.
            const bool pair = cut.size() >= 2 && cut.back() >= 0xDC00 && cut.back() <= 0xDFFF &&
                              cut[cut.size() - 2] >= 0xD800 && cut[cut.size() - 2] <= 0xDBFF;
            cut.remove_suffix(pair ? 2 : 1);
        }
    }
    return std::u16string(before) + std::u16string(cut) + std::u16string(after);
}

std::u16string makeUniquePath(const std::u16string& path, IFileManager& files) {
    try {
        // The name is free only at this moment, so callers that must not overwrite still copy or
        // move with a no-replace call.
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
    // Running out of numbers and an exception look the same to callers, which must test for empty
    // before using the path.
    return {};
}

std::u16string makeTempSiblingName(const std::u16string& path, const std::u16string& suffix) {
    if (path.empty() || suffix.empty())
        return path;
    // Passing suffix and extension together as the tail keeps both whole when a long stem is cut.
    return qvutils::join(qvutils::parent(path),
                         fittedFileName({}, qvutils::stem(path), suffix + qvutils::extension(path)));
}
