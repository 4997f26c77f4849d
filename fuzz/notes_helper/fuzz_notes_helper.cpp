// The Notes installer tool's readers of outside files: a shell shortcut when the first byte is
// even, a notes.ini when it is odd. An "AddinMenus" entry added to a file without one and deleted
// again must be read back in between and leave the original bytes in front (or the original less
// an empty section adding could have made).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "TRMANotesHelper/ini/ProfileFile.h"
#include "TRMANotesHelper/shortcut/ShellLink.h"

namespace {

// An empty "[Notes]" at the end of a file cannot be told from the one adding the entry made, so
// deleting the entry takes it too: the one way the file may come back shorter.
bool lostOnlyABareHeader(const std::string& before, const std::string& after) {
    if (!before.starts_with(after))
        return false;
    const std::string lost = before.substr(after.size());
    const bool utf16 = before.starts_with("\xFF\xFE");
    for (const std::string_view ascii : {"[Notes]\n", "[Notes]\r\n", "\n[Notes]", "\r\n[Notes]"}) {
        std::string text;
        for (const char c : ascii) {
            text += c;
            if (utf16)
                text += '\0';
        }
        if (lost == text)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (!(data[0] & 1)) {
        ShellLink link;
        link.parse(bytes);
        return 0;
    }
    ProfileFile file;
    if (ProfileFile::fromBytes(bytes, file) != 0)
        return 0;
    if (file.getString(u"Notes", u"AddinMenus"))
        return 0;
    if (file.setString(u"Notes", u"AddinMenus", u"/opt/a.so") != 0 || file.getString(u"Notes", u"AddinMenus") != u"/opt/a.so")
        std::abort();
    if (file.setString(u"Notes", u"AddinMenus", std::nullopt) != 0 || file.getString(u"Notes", u"AddinMenus"))
        std::abort();
    const std::string after = file.bytes();
    if (after.compare(0, bytes.size(), bytes) != 0 && !lostOnlyABareHeader(bytes, after))
        std::abort();
    return 0;
}
