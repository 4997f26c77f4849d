// Windows error and result codes as the rest of the system speaks them, and the fixed mapping
// from errno values. Values are the documented Windows ones.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace os {

using HRESULT = std::int32_t;
using Win32Error = std::uint32_t;

inline constexpr Win32Error ERROR_SUCCESS_ = 0;
inline constexpr Win32Error ERROR_FILE_NOT_FOUND = 2;
inline constexpr Win32Error ERROR_PATH_NOT_FOUND = 3;
inline constexpr Win32Error ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr Win32Error ERROR_ACCESS_DENIED = 5;
inline constexpr Win32Error ERROR_INVALID_HANDLE = 6;
inline constexpr Win32Error ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr Win32Error ERROR_INVALID_DATA = 13;
inline constexpr Win32Error ERROR_OUTOFMEMORY = 14;
inline constexpr Win32Error ERROR_NOT_SAME_DEVICE = 17;
inline constexpr Win32Error ERROR_WRITE_PROTECT = 19;
inline constexpr Win32Error ERROR_SHARING_VIOLATION = 32;
inline constexpr Win32Error ERROR_LOCK_VIOLATION = 33;
inline constexpr Win32Error ERROR_HANDLE_EOF = 38;
inline constexpr Win32Error ERROR_HANDLE_DISK_FULL = 39;
inline constexpr Win32Error ERROR_NOT_SUPPORTED = 50;
inline constexpr Win32Error ERROR_FILE_EXISTS = 80;
inline constexpr Win32Error ERROR_INVALID_PARAMETER = 87;
inline constexpr Win32Error ERROR_BROKEN_PIPE = 109;
inline constexpr Win32Error ERROR_OPEN_FAILED = 110;
inline constexpr Win32Error ERROR_DISK_FULL = 112;
inline constexpr Win32Error ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr Win32Error ERROR_INVALID_NAME = 123;
inline constexpr Win32Error ERROR_DIR_NOT_EMPTY = 145;
inline constexpr Win32Error ERROR_BUSY = 170;
inline constexpr Win32Error ERROR_ALREADY_EXISTS = 183;
inline constexpr Win32Error ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr Win32Error ERROR_DIRECTORY = 267;
inline constexpr Win32Error ERROR_NO_UNICODE_TRANSLATION = 1113;
inline constexpr Win32Error ERROR_TOO_MANY_LINKS = 1142;
inline constexpr Win32Error ERROR_NOT_FOUND = 1168;
inline constexpr Win32Error ERROR_CANT_RESOLVE_FILENAME = 1921;
inline constexpr Win32Error ERROR_TIMEOUT = 1460;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);

inline constexpr bool failed(HRESULT hr) { return hr < 0; }
inline constexpr bool succeeded(HRESULT hr) { return hr >= 0; }

// A value of 0 or below is used unchanged; any other becomes 0x80070000 | (v & 0xFFFF).
constexpr HRESULT hresultFromWin32(long v) {
    return v <= 0 ? static_cast<HRESULT>(v) : static_cast<HRESULT>(0x80070000u | (static_cast<std::uint32_t>(v) & 0xFFFFu));
}

// A full disk (or a user's full quota), as any layer reports it: the Win32 codes ERROR_DISK_FULL
// (112) and ERROR_HANDLE_DISK_FULL (39), their HRESULTs, and the compound files' STG_E_MEDIUMFULL.
constexpr bool isDiskFull(std::int64_t code) {
    switch (static_cast<std::uint32_t>(code)) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case 0x80070070u:
    case 0x80070027u:
    case 0x80030070u:
        return true;
    default:
        return false;
    }
}

// The fixed errno -> Win32 table. ENOENT becomes ERROR_PATH_NOT_FOUND when folderMissing is set
// (the caller knows the parent folder does not exist).
Win32Error win32FromErrno(int err, bool folderMissing = false);

// The English system text of a Win32 error code, ending in "\r\n" as the system gives it;
// nothing when the table has no text for it.
std::optional<std::u16string> systemMessage(Win32Error code);
// The same text as one line (without its "\r\n"), for a message of the program's own; empty when
// the table has no text for the code.
std::u16string systemMessageLine(Win32Error code);

// The C library's text for an errno value, as a wide string.
std::u16string errnoText(int err);

} // namespace os
