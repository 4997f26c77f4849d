// The Notes installer tool's readers of outside files: a shell shortcut when the first byte is
// even, a notes.ini when it is odd. An "AddinMenus" entry added to a file without one and deleted
// again must be read back in between and leave the original bytes in front.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "TRMANotesHelper/ini/ProfileFile.h"
#include "TRMANotesHelper/shortcut/ShellLink.h"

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
    if (file.setString(u"Notes", u"AddinMenus", std::nullopt) != 0 || file.getString(u"Notes", u"AddinMenus") ||
        file.bytes().compare(0, bytes.size(), bytes) != 0)
        std::abort();
    return 0;
}
