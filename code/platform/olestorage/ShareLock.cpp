// Share modes of structured storage emulated with open-file-description locks, so that they hold
// between every open of a file (in this process and in others), as Windows enforces them.
//
// Each open marks what it does and what it denies by shared locks on four bytes far beyond any
// real file size: read access, write access, deny read, deny write. An open conflicts when a
// byte it would test is held by another open. A whole-file flock serialises test-and-mark (it
// works on descriptors opened for reading only, where a write lock would not).
#include "platform/olestorage/CompoundFile_p.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace olestorage::detail {

namespace {

constexpr off_t kBase = static_cast<off_t>(0x7FFFFFFF00000000ll);
enum : off_t { AccessRead = 0, AccessWrite = 1, DenyRead = 2, DenyWrite = 3 };

int lockCall(int fd, int cmd, short type, off_t byte) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kBase + byte;
    fl.l_len = 1;
    int r;
    do
        r = ::fcntl(fd, cmd, &fl);
    while (r != 0 && errno == EINTR);
    if (r == 0 && cmd == F_OFD_GETLK)
        return fl.l_type == F_UNLCK ? 0 : 1;
    return r == 0 ? 0 : -1;
}

bool unsupported(int err) { return err == EINVAL || err == ENOLCK || err == EOPNOTSUPP || err == ENOSYS; }

} // namespace

HRESULT acquireShareLock(int fd, std::uint32_t mode) {
    std::uint32_t access = mode & 3;
    bool wantRead = access != STGM_WRITE;
    bool wantWrite = access == STGM_WRITE || access == STGM_READWRITE;
    std::uint32_t share = mode & 0x70;
    bool denyRead = share == STGM_SHARE_EXCLUSIVE || share == STGM_SHARE_DENY_READ;
    bool denyWrite = share == STGM_SHARE_EXCLUSIVE || share == STGM_SHARE_DENY_WRITE;

    int r;
    do
        r = ::flock(fd, LOCK_EX);
    while (r != 0 && errno == EINTR);
    if (r != 0)
        return unsupported(errno) ? S_OK : STG_E_LOCKVIOLATION;
    struct Check {
        bool wanted;
        off_t byte;
    } const checks[] = {{wantRead, DenyRead}, {wantWrite, DenyWrite}, {denyRead, AccessRead}, {denyWrite, AccessWrite}};
    HRESULT hr = S_OK;
    for (const Check& c : checks) {
        int held = c.wanted ? lockCall(fd, F_OFD_GETLK, F_WRLCK, c.byte) : 0;
        if (held < 0 && unsupported(errno)) {
            ::flock(fd, LOCK_UN);
            return S_OK;
        }
        if (held != 0) {
            hr = held > 0 ? STG_E_SHAREVIOLATION : STG_E_LOCKVIOLATION;
            break;
        }
    }
    if (hr == S_OK) {
        const Check marks[] = {{wantRead, AccessRead}, {wantWrite, AccessWrite}, {denyRead, DenyRead}, {denyWrite, DenyWrite}};
        for (const Check& m : marks)
            if (m.wanted && lockCall(fd, F_OFD_SETLK, F_RDLCK, m.byte) != 0) {
                hr = STG_E_LOCKVIOLATION;
                break;
            }
    }
    ::flock(fd, LOCK_UN);
    return hr;
}

} // namespace olestorage::detail
