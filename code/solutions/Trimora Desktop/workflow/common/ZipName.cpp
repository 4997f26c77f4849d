/*
 * Finds an unused path by counting up from the plain name; makeZipName applies this to a file's
 * stem.
 */
#include "workflow/common/ZipName.h"

#include "platform/os/Files.h"
#include "utils/PathUtils.h"
#include "utils/TextConversion.h"

std::u16string makeFreeName(std::u16string_view folder, std::u16string_view stem, std::u16string_view extension,
                            const std::function<bool(const std::u16string&)>& isTaken) {
    // A given isTaken replaces the check on disk and is not combined with it.
    const auto taken = [&](const std::u16string& path) { return isTaken ? isTaken(path) : os::exists(path); };
    const std::u16string base = qvutils::join(folder, stem);
    std::u16string candidate = base + std::u16string(extension);
    // Each candidate is built anew from base, so numbers do not pile up and the extension stays
    // last.
    for (unsigned n = 2; taken(candidate); ++n)
        candidate = base + u" (" + qvutils::decimalText(n) + u")" + std::u16string(extension);
    return candidate;
}

std::u16string makeZipName(std::u16string_view folder, std::u16string_view filePath) {
    return makeFreeName(folder, qvutils::stem(filePath), u".zip");
}
