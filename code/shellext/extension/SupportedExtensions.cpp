/*
 * Decides by name alone whether a selection holds a supported file: each path is lowered and its
 * end compared with a fixed list, stopping at the first match.
 */
#include "extension/SupportedExtensions.h"

#include <string_view>

namespace {

constexpr std::u16string_view kExtensions[] = {
    u".ppt",  u".pps",  u".pot",  u".pptx", u".pptm", u".potx", u".potm", u".ppam", u".ppsx",
    u".ppsm", u".doc",  u".dot",  u".docx", u".docm", u".dotx", u".dotm", u".xls",  u".xlt",
    u".xlsx", u".xlsm", u".xltx", u".xltm", u".xlam", u".jpg",  u".jpeg", u".jpe",  u".jif",
    u".jfi",  u".zip",  u".pdf",  u".png",  u".tif",  u".tiff",
};
static_assert(std::size(kExtensions) == 33);

// Folds only A to Z, which is enough because the list is plain lower-case ASCII; other characters
// pass unchanged.
std::u16string lowerCase(std::u16string_view text) {
    std::u16string lower(text);
    for (auto& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return lower;
}

} // namespace

bool hasSupportedExtension(const std::vector<std::u16string>& paths) {
    for (const auto& path : paths) {
        if (path.size() <= 3)
            continue;
        const std::u16string lower = lowerCase(path);
        // "REPORT.PDF" is lowered to "report.pdf" and matches ".pdf"; "a.docx" does not end in
        // ".doc", so each longer form needs its own entry.
        for (const auto extension : kExtensions)
            if (lower.ends_with(extension))
                return true;
    }
    return false;
}
