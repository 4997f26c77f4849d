/*
 * Translates errno values into Windows error codes and supplies texts for both. A failed system
 * call's errno goes through win32FromErrno, as in createTempDirectory; the resulting code can then
 * be given to systemMessage, whose text ends in CR LF, or to systemMessageLine, which strips that
 * ending. errnoText stands apart and asks the C library for its own wording. Callers must take
 * errno before another library call can change it.
 */
#include "platform/os/Win32Error.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/os/Text.h"

namespace os {

// folderMissing matters only for ENOENT, which by itself does not tell a missing file from a
// missing folder on the way to it. The caller has to find that out.
Win32Error win32FromErrno(int err, bool folderMissing) {
    switch (err) {
    case 0: return ERROR_SUCCESS_;
    case ENOENT: return folderMissing ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    // ERROR_ALREADY_EXISTS, which the trash code tests for, never comes from this switch; code
    // that wants it must set it itself.
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EBUSY: return ERROR_BUSY;
    // On Linux EWOULDBLOCK has the same value as EAGAIN, and EOPNOTSUPP the same as ENOTSUP, so
    // adding cases for them would not compile.
    case EAGAIN: return ERROR_LOCK_VIOLATION;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EILSEQ: return ERROR_NO_UNICODE_TRANSLATION;
    case EISDIR: return ERROR_DIRECTORY;
    case EMLINK: return ERROR_TOO_MANY_LINKS;
    case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case ENXIO:
    case ENODEV: return ERROR_OPEN_FAILED;
    case ETIMEDOUT: return ERROR_TIMEOUT;
    case ENOTSUP: return ERROR_NOT_SUPPORTED;
    // Errors without a case, such as EIO, all end here, so the code returned no longer tells them
    // apart.
    default: return ERROR_INVALID_DATA;
    }
}

std::optional<std::u16string> systemMessage(Win32Error code) {
    // Each code that win32FromErrno returns has an entry. A new code there needs a text here too,
    // or systemMessage returns nothing for it.
    static const std::pair<Win32Error, const char16_t*> texts[] = {
        {0, u"The operation completed successfully."},
        {ERROR_FILE_NOT_FOUND, u"The system cannot find the file specified."},
        {ERROR_PATH_NOT_FOUND, u"The system cannot find the path specified."},
        {ERROR_TOO_MANY_OPEN_FILES, u"The system cannot open the file."},
        {ERROR_ACCESS_DENIED, u"Access is denied."},
        {ERROR_INVALID_HANDLE, u"The handle is invalid."},
        {ERROR_NOT_ENOUGH_MEMORY, u"Not enough memory resources are available to process this command."},
        {ERROR_INVALID_DATA, u"The data is invalid."},
        {ERROR_OUTOFMEMORY, u"Not enough memory resources are available to complete this operation."},
        {ERROR_NOT_SAME_DEVICE, u"The system cannot move the file to a different disk drive."},
        {ERROR_WRITE_PROTECT, u"The media is write protected."},
        {ERROR_SHARING_VIOLATION, u"The process cannot access the file because it is being used by another process."},
        {ERROR_LOCK_VIOLATION, u"The process cannot access the file because another process has locked a portion of the file."},
        {ERROR_HANDLE_EOF, u"Reached the end of the file."},
        {ERROR_HANDLE_DISK_FULL, u"The disk is full."},
        {ERROR_NOT_SUPPORTED, u"The request is not supported."},
        {ERROR_FILE_EXISTS, u"The file exists."},
        {ERROR_INVALID_PARAMETER, u"The parameter is incorrect."},
        {ERROR_BROKEN_PIPE, u"The pipe has been ended."},
        {ERROR_OPEN_FAILED, u"The system cannot open the device or file specified."},
        {ERROR_DISK_FULL, u"There is not enough space on the disk."},
        {ERROR_INSUFFICIENT_BUFFER, u"The data area passed to a system call is too small."},
        {ERROR_INVALID_NAME, u"The filename, directory name, or volume label syntax is incorrect."},
        {ERROR_DIR_NOT_EMPTY, u"The directory is not empty."},
        {ERROR_BUSY, u"The requested resource is in use."},
        {ERROR_ALREADY_EXISTS, u"Cannot create a file when that file already exists."},
        {ERROR_FILENAME_EXCED_RANGE, u"The filename or extension is too long."},
        {ERROR_DIRECTORY, u"The directory name is invalid."},
        {ERROR_NO_UNICODE_TRANSLATION, u"No mapping for the Unicode character exists in the target multi-byte code page."},
        {ERROR_TOO_MANY_LINKS, u"An attempt was made to create more links on a file than the file system supports."},
        {ERROR_NOT_FOUND, u"Element not found."},
        {ERROR_TIMEOUT, u"This operation returned because the timeout period expired."},
        {ERROR_CANT_RESOLVE_FILENAME, u"The name of the file cannot be resolved by the system."},
    };
    // The line ending is added on a match, so the texts in the table must not carry their own.
    for (const auto& [value, text] : texts)
        if (value == code)
            return std::u16string(text) + u"\r\n";
    return std::nullopt;
}

std::u16string systemMessageLine(Win32Error code) {
    // An unknown code gives an empty line rather than a failure.
    std::u16string text = systemMessage(code).value_or(u"");
    while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n'))
        text.pop_back();
    return text;
}

std::u16string errnoText(int err) {
    char buffer[256];
    // GNU strerror_r returns the text (not always in the buffer).
    const char* text = strerror_r(err, buffer, sizeof buffer);
    // The text may lie in the local buffer, so it is converted into a string of its own before
    // returning. The lenient conversion still gives a message when the C library's text is not
    // valid UTF-8.
    return utf8ToUtf16Lenient(text ? text : "");
}

} // namespace os
