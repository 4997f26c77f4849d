// The OneDrive client's settings files: a ".dat" file (indexed, then every id it holds looked up)
// or, when the first byte is odd, an ".ini" file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include <unistd.h>

#include "TRMAOfficeRibbonAddin/onedrive/OneDriveDatFile.h"
#include "TRMAOfficeRibbonAddin/onedrive/OneDriveIniFile.h"
#include "platform/os/Files.h"

namespace {

// Writes everything after the input's first byte to a scratch file, then lets that byte choose
// which reader opens it. For the indexed kind, the lookup keys are cut from the same bytes in
// memory, so they match what is on disk.
void readDat(const std::u16string& path, std::string_view bytes) {
    const auto dat = OneDriveDatFile::create(path);
    // Only whole records are visited: 1696 bytes hold one (536 + 1160), 1695 none. The try sits
    // inside the loop, so a failed lookup skips to the next record.
    for (std::size_t record = 536; record + 1160 <= bytes.size(); record += 1160) {
        try {
            dat->findFolder(bytes.substr(record + 24, 32));
            dat->findFolder(bytes.substr(record + 63, 32));
        } catch (const OneDriveDatFileError&) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static const std::u16string path = os::tempDirectory() + u"fuzz_onedrive_" + os::fromNativePath(std::to_string(::getpid()));
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::FILE* file = os::openFile(path, "wb");
    if (!file)
        return 0;
    const bool written = os::writeBytes(file, bytes.data(), bytes.size()) == bytes.size();
    // Closing comes first in the test, so the file is closed even after a short write.
    if (std::fclose(file) != 0 || !written)
        return 0;
    try {
        if (data[0] & 1)
            OneDriveIniFile::create(path)->findScope(u"0");
        else
            readDat(path, bytes);
    } catch (const std::exception&) {
    }
    return 0;
}
