/*
 * Reads the list files that hand paths to the program, appends result lines to them, and tells
 * temporary lists from lists the caller keeps. Reading either returns the complete list or throws
 * through refuse; appending reports an error code instead.
 */
#include "workflow/filelist/ListFile.h"

#include <cerrno>

#include "platform/os/Files.h"
#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"
#include "utils/PathUtils.h"
#include "utils/TextConversion.h"

using qvutils::decimalText;

namespace {

// Wraps the reason in the message that names the file; as it does not return, callers need no code
// after it.
[[noreturn]] void refuse(const std::u16string& path, const std::u16string& reason) {
    throw ListFileException(
        new StringErrorDetail(formatMessage(loadString(IDS_LIST_FILE_UNUSABLE), {path, reason})));
}

} // namespace

std::vector<std::u16string> readListFile(const std::u16string& path) {
    std::string bytes;
    if (const os::Win32Error err = os::readWholeFile(path, bytes, kMaxListFileBytes)) {
        // readWholeFile answers with this code for a file beyond the cap, so it gets the message
        // about size.
        if (err == os::ERROR_NOT_ENOUGH_MEMORY)
            refuse(path, formatMessage(loadString(IDS_LIST_FILE_TOO_LARGE), {decimalText(kMaxListFileBytes)}));
        refuse(path, formatMessage(loadString(IDS_LIST_FILE_UNREADABLE), {systemReasonText(err)}));
    }
    // UTF-16 units take two bytes, so an odd size cannot be such text.
    if (bytes.size() % 2 != 0)
        refuse(path, loadString(IDS_LIST_FILE_NOT_UTF16));
    const std::u16string text = qvutils::fromUTF16LE(bytes);

    std::vector<std::u16string> lines;
    std::u16string line;
    for (char16_t c : text) {
        if (c == u'\r')
            continue;
        if (c == u'\0')
            refuse(path, loadString(IDS_LIST_FILE_NOT_UTF16));
        if (c != u'\n') {
            // Tested before adding: the unit after the 32767th is refused, while carriage returns
            // do not count.
            if (line.size() == kMaxListFileLineLength)
                refuse(path, formatMessage(loadString(IDS_LIST_FILE_LINE_TOO_LONG), {decimalText(kMaxListFileLineLength)}));
            line += c;
            continue;
        }
        if (!line.empty() && !os::utf16EscapedToBytes(line))
            refuse(path, loadString(IDS_LIST_FILE_NOT_UTF16));
        // The marker is dropped before the line cap is tested, so it does not use up one of the
        // 32768 lines.
        if (line != kEndInput) {
            if (lines.size() == kMaxListFileLines)
                refuse(path, formatMessage(loadString(IDS_LIST_FILE_TOO_MANY_LINES), {decimalText(kMaxListFileLines)}));
            lines.push_back(std::move(line));
        }
        // Also needed after the move above, which leaves the string's content unspecified.
        line.clear();
    }
    return lines; // a last line without its line feed is not read
}

os::Win32Error appendListFileLine(const std::u16string& path, const std::u16string& line) {
    // This mode needs an existing file and keeps its content, so a missing list is an error and
    // not a new file.
    std::FILE* file = os::openFile(path, "r+b");
    if (!file)
        return os::win32FromErrno(errno);
    const std::string bytes = qvutils::toUTF16LE(line + u'\n');
    os::Win32Error err = os::ERROR_SUCCESS_;
    // Flushed here so that a full disk shows up as an error of the write.
    if (os::seekFile(file, 0, SEEK_END) != 0 || os::writeBytes(file, bytes.data(), bytes.size()) != bytes.size() ||
        std::fflush(file) != 0)
        err = os::win32FromErrno(errno);
    // A failing close counts too, but does not replace an earlier error.
    if (std::fclose(file) != 0 && err == os::ERROR_SUCCESS_)
        err = os::win32FromErrno(errno);
    return err;
}

bool isTemporaryListFile(const std::u16string& path) {
    std::u16string folder = os::tempDirectory();
    // The temporary folder may be given with a trailing slash, which parent() would not match; a
    // bare "/" stays.
    while (folder.size() > 1 && folder.back() == u'/')
        folder.pop_back();
    if (qvutils::parent(path) != folder)
        return false;
    const std::u16string name = qvutils::fileName(path);
    if (!os::isTempFileName(name, u"qvs") && !os::isTempFileName(name, u"trm"))
        return false;
    os::FileInfo info;
    return os::fileInfo(path, info) == os::ERROR_SUCCESS_ && !info.isDirectory;
}
