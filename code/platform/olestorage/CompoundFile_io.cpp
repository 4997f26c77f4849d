// File access shared by the reader and the writer: descriptors, full reads and writes, result
// codes from errno, and the name order of elements.
#include "platform/olestorage/CompoundFile_p.h"

#include <cerrno>
#include <chrono>
#include <unistd.h>

#include "platform/os/FaultInjection.h"
#include "platform/os/Text.h"

namespace olestorage {

namespace {

// Gives the reader and the writer one set of rules for comparing names, moving bytes and reporting
// failures. Names are compared through upper, a fixed folding that does not depend on the locale.
// preadAll and pwriteAll carry on after interrupted or partial transfers and turn errors into
// storage results, while resultFromErrno translates errno values for other calls. Apart from the
// injected write faults and the clock, the helpers keep no state between calls.
char16_t upper(char16_t c) {
    if (c >= u'a' && c <= u'z')
        return static_cast<char16_t>(c - 0x20);
    if (c < 0xE0)
        return c;
    // 0xF7 is the division sign, which has no upper case.
    if (c <= 0xFE && c != 0xF7)
        return static_cast<char16_t>(c - 0x20);
    // The capital of this letter lies outside Latin-1, so no fixed distance leads to it.
    if (c == 0xFF)
        return 0x178;
    // Final sigma (0x3C2) is left out: 0x20 below it there is no letter.
    if ((c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) || (c >= 0x430 && c <= 0x44F))
        return static_cast<char16_t>(c - 0x20);
    if (c >= 0x450 && c <= 0x45F)
        return static_cast<char16_t>(c - 0x50);
    // Letters outside the ranges above are not folded, so names that differ only in their case
    // count as different.
    return c;
}

int hexValue(char c) { return os::hexDigitValue(static_cast<unsigned char>(c)); }

} // namespace

// Length decides before content, so "z" sorts before "ab". The writer sorts siblings with this to
// build their search trees, so a change here changes the order in written files.
int compareNames(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = upper(a[i]), y = upper(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool sameName(std::u16string_view a, std::u16string_view b) { return compareNames(a, b) == 0; }

// Bad text gives the all-zero Guid, which callers cannot tell from a text of zeros. Braces and
// hyphens are skipped wherever they stand; only the 32 hex digits count.
Guid guidFromString(std::string_view text) {
    Guid g{};
    // Groups of the text form: 4-2-2 bytes stored little-endian, then 8 bytes in order.
    static constexpr int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    std::string hex;
    for (char c : text)
        if (hexValue(c) >= 0)
            hex += c;
        else if (c != '{' && c != '}' && c != '-')
            return Guid{};
    if (hex.size() != 32)
        return Guid{};
    // Text starting 12345678 is stored as 78 56 34 12, since the first pair goes to g[3] and the
    // fourth to g[0].
    for (int i = 0; i < 16; ++i)
        g[order[i]] = static_cast<std::uint8_t>(hexValue(hex[2 * i]) * 16 + hexValue(hex[2 * i + 1]));
    return g;
}

namespace detail {

FileHandle::~FileHandle() {
    if (fd >= 0)
        ::close(fd);
}

HRESULT resultFromErrno(int err, bool folderMissing) {
    os::Win32Error code = os::win32FromErrno(err, folderMissing);
    switch (code) {
    case os::ERROR_FILE_NOT_FOUND:
    case os::ERROR_PATH_NOT_FOUND:
    case os::ERROR_TOO_MANY_OPEN_FILES:
    case os::ERROR_ACCESS_DENIED:
    case os::ERROR_SHARING_VIOLATION:
    case os::ERROR_LOCK_VIOLATION:
    case os::ERROR_FILE_EXISTS:
    case os::ERROR_DISK_FULL:
        return stgError(code);
    case os::ERROR_HANDLE_DISK_FULL:
        return STG_E_MEDIUMFULL;
    case os::ERROR_ALREADY_EXISTS:
        return STG_E_FILEALREADYEXISTS;
    case os::ERROR_WRITE_PROTECT:
        return STG_E_ACCESSDENIED;
    case os::ERROR_NOT_ENOUGH_MEMORY:
    case os::ERROR_OUTOFMEMORY:
        return STG_E_INSUFFICIENTMEMORY;
    default:
        // An errno without a Win32 code must not turn into a success value, so 0 becomes
        // STG_E_UNKNOWN.
        return code == 0 ? STG_E_UNKNOWN : os::hresultFromWin32(static_cast<long>(code));
    }
}

// S_OK with got below count means the file ended, so callers have to look at got. After a read
// fault, got still tells how many bytes arrived.
HRESULT preadAll(int fd, std::uint64_t offset, void* buffer, std::size_t count, std::size_t& got) {
    got = 0;
    auto* p = static_cast<std::uint8_t*>(buffer);
    while (got < count) {
        ssize_t n = ::pread(fd, p + got, count - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return STG_E_READFAULT;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return S_OK;
}

HRESULT pwriteAll(int fd, std::uint64_t offset, const void* buffer, std::size_t count) {
    // Taken once per call, before anything is written. ENOSPC is mapped here so that an injected
    // full disk gives the same result as a real one below.
    if (int fault = os::takeFault(os::FaultPoint::Write))
        return fault == ENOSPC ? STG_E_MEDIUMFULL : resultFromErrno(fault);
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = ::pwrite(fd, p + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno == ENOSPC || errno == EFBIG ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
        }
        // No progress without an error would otherwise loop forever.
        if (n == 0)
            return STG_E_WRITEFAULT;
        done += static_cast<std::size_t>(n);
    }
    return S_OK;
}

std::uint64_t fileTimeNow() {
    using namespace std::chrono;
    auto since1970 = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    // The count is in units of 100 ns and moves from the 1970 origin to the 1601 origin of a
    // FILETIME.
    return static_cast<std::uint64_t>(since1970 / 100) + 116444736000000000ull;
}

} // namespace detail
} // namespace olestorage
