/*
 * Checks the lines, reserves a temporary file, then fills it in a single write; path is set only
 * once the file is complete, and a failed write deletes the file.
 */
#include "launcher/ListFile.h"

#include <cerrno>
#include <cstdio>

#include "platform/os/Files.h"
#include "utils/TextConversion.h"

namespace {

os::Win32Error writeLines(const std::u16string& path, const std::vector<std::u16string>& lines) {
    std::string bytes;
    for (const auto& line : lines) {
        bytes += qvutils::toUTF16LE(line);
        bytes += qvutils::toUTF16LE(u"\n");
    }
    std::FILE* file = os::openFile(path, "wb");
    if (!file)
        return os::win32FromErrno(errno);
    const bool written = os::writeBytes(file, bytes.data(), bytes.size()) == bytes.size();
    // Kept now because fclose may change errno before the failed write is reported.
    const int writeError = errno;
    // Closing flushes buffered bytes, so a full disk may show only here. An earlier write error
    // takes precedence.
    if (std::fclose(file) != 0 && written)
        return os::win32FromErrno(errno);
    return written ? os::ERROR_SUCCESS_ : os::win32FromErrno(writeError);
}

} // namespace

os::Win32Error createListFile(const std::vector<std::u16string>& lines, std::u16string& path) {
    path.clear();
    for (const auto& line : lines)
        if (!fitsInListFile(line))
            return os::ERROR_INVALID_PARAMETER;
    std::u16string created;
    if (const os::Win32Error e = os::getTempFileName(os::tempDirectory(), u"qvs", created);
        e != os::ERROR_SUCCESS_)
        return e;
    if (const os::Win32Error e = writeLines(created, lines); e != os::ERROR_SUCCESS_) {
        os::deleteFile(created);
        return e;
    }
    path = created;
    return os::ERROR_SUCCESS_;
}

bool fitsInListFile(std::u16string_view line) {
    // The length 3 is needed: without it the view would end at the NUL and never search for it.
    return line.find_first_of(std::u16string_view(u"\n\r\0", 3)) == std::u16string_view::npos;
}
