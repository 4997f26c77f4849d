// Opening, creating and committing compound files.
#include "platform/olestorage/Storage.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/olestorage/CompoundFile_p.h"
#include "platform/os/FaultInjection.h"
#include "platform/os/Files.h"
#include "platform/os/LiveTemporary.h"

namespace olestorage {

using namespace detail;

namespace {

// The text before the last slash: "/data/a.doc" gives "/data", "/a.doc" gives "/", and a bare
// "a.doc" gives "." because it lies in the current directory.
std::u16string parentFolder(std::u16string_view path) {
    auto slash = path.rfind(u'/');
    if (slash == std::u16string_view::npos)
        return u".";
    return slash == 0 ? std::u16string(u"/") : std::u16string(path.substr(0, slash));
}

// ENOENT can mean a missing file or a missing folder, so the folder is probed to tell
// resultFromErrno which. The error comes in as a parameter because the probe may overwrite errno,
// and an injected fault was never in errno.
HRESULT openFailure(std::u16string_view path, int err) {
    return resultFromErrno(err, err == ENOENT && !os::isDirectory(parentFolder(path)));
}

HRESULT fromWin32(os::Win32Error e) {
    switch (e) {
    case os::ERROR_DISK_FULL:
    case os::ERROR_ACCESS_DENIED:
    case os::ERROR_PATH_NOT_FOUND:
    case os::ERROR_FILE_NOT_FOUND:
        return stgError(e);
    default:
        return os::hresultFromWin32(static_cast<long>(e));
    }
}

} // namespace

HRESULT openStorage(std::u16string_view path, std::uint32_t mode, StoragePtr& out) {
    out.reset();
    if (mode & STGM_CREATE)
        return STG_E_INVALIDFLAG;
    std::string native = os::nativePath(path);
    if (native.empty())
        return STG_E_INVALIDNAME;
    // The low two bits of mode hold the access. Write-only access also opens O_RDWR, since
    // Image::load has to read the existing structure.
    bool writable = (mode & 3) != STGM_READ;
    if (int fault = os::takeFault(os::FaultPoint::OpenFile))
        return openFailure(path, fault);
    int fd = os::openFileDescriptor(path, writable ? O_RDWR : O_RDONLY);
    if (fd < 0)
        return openFailure(path, errno);
    auto file = std::make_shared<FileHandle>(fd);
    // The lock is taken before anything is read, so a refused open never gets as far as loading
    // the tree. Here and below, an early return leaves the descriptor to its FileHandle and `out`
    // empty.
    if (HRESULT hr = acquireShareLock(fd, mode); hr != S_OK)
        return hr;
    std::shared_ptr<Node> root;
    if (HRESULT hr = Image::load(file, root); hr != S_OK)
        return hr;
    auto doc = std::make_shared<Document>();
    doc->path = std::u16string(path);
    doc->writable = writable;
    doc->file = std::move(file);
    doc->root = root;
    out = std::make_shared<Storage>(doc, root, mode);
    return S_OK;
}

HRESULT createStorage(std::u16string_view path, std::uint32_t mode, StoragePtr& out) {
    out.reset();
    if ((mode & 3) == STGM_READ)
        return STG_E_INVALIDFLAG;
    std::string native = os::nativePath(path);
    if (native.empty())
        return STG_E_INVALIDNAME;
    if (int fault = os::takeFault(os::FaultPoint::OpenFile))
        return openFailure(path, fault);
    // Without STGM_CREATE, O_EXCL makes the existence test and the creation one step, and an
    // existing file comes back as EEXIST.
    int flags = O_RDWR | O_CREAT | O_CLOEXEC | ((mode & STGM_CREATE) ? 0 : O_EXCL);
    int fd = ::open(native.c_str(), flags, 0666);
    if (fd < 0)
        return errno == EEXIST ? STG_E_FILEALREADYEXISTS : openFailure(path, errno);
    auto file = std::make_shared<FileHandle>(fd);
    // The locks are tested before the old content is dropped: a file in use stays as it is.
    if (HRESULT hr = acquireShareLock(fd, mode); hr != S_OK)
        return hr;
    if (::ftruncate(fd, 0) != 0)
        return resultFromErrno(errno);
    auto root = std::make_shared<Node>();
    root->type = ElementType::Root;
    root->name = u"Root Entry";
    auto doc = std::make_shared<Document>();
    doc->path = std::u16string(path);
    doc->writable = true;
    doc->created = true;
    // Dirty from the start, so that even a storage to which nothing is added gets its image
    // written; until then the file is empty.
    doc->dirty = true;
    doc->file = std::move(file);
    doc->root = root;
    out = std::make_shared<Storage>(doc, root, mode);
    return S_OK;
}

bool hasStorageSignature(std::u16string_view path) {
    int fd = os::openFileDescriptor(path, O_RDONLY);
    if (fd < 0)
        return false;
    std::uint8_t head[8];
    std::size_t got = 0;
    // A file shorter than eight bytes can read without error, so `got` is tested before the
    // signature is compared.
    HRESULT hr = preadAll(fd, 0, head, sizeof head, got);
    ::close(fd);
    return hr == S_OK && got == sizeof head && std::memcmp(head, kSignature, sizeof head) == 0;
}

HRESULT verifyStorage(std::u16string_view path) {
    StoragePtr storage;
    if (HRESULT hr = openStorage(path, STGM_READ | STGM_SHARE_DENY_NONE, storage); hr != S_OK)
        return hr;
    return storage->verifyContents();
}

namespace detail {

// A last attempt whose result is lost. A caller that needs to know whether the data was written
// must call commit() first.
Document::~Document() {
    if (dirty && writable)
        commit();
}

HRESULT Document::commit() {
    if (!writable || !dirty)
        return S_OK;
    // A created document began as an emptied file with no old image to keep, so it is written in
    // place. On failure `dirty` stays set and a later commit, or the destructor, tries again.
    if (created) {
        HRESULT hr = writeImage(*root, file->fd);
        if (hr == S_OK)
            dirty = false;
        return hr;
    }
    // Streams not yet changed are still read from the open file, so the new image goes to a
    // sibling that then replaces the file; the old one stays readable through its descriptor.
    std::u16string tmp;
    if (os::Win32Error e = os::getTempFileName(parentFolder(path), u"trm", tmp); e != os::ERROR_SUCCESS_)
        return fromWin32(e);
    std::string native = os::nativePath(tmp);
    os::LiveTemporary live(tmp, os::LiveTemporary::Kind::File);
    // There is no O_CREAT: getTempFileName must already have made the file.
    int fd = ::open(native.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        HRESULT hr = resultFromErrno(errno);
        live.release();
        ::unlink(native.c_str());
        return hr;
    }
    auto fresh = std::make_shared<FileHandle>(fd);
    // The new file is locked while it still has its temporary name, so it is already held when it
    // appears at `path`.
    HRESULT hr = acquireShareLock(fd, STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
    if (hr == S_OK)
        hr = writeImage(*root, fd);
    // The data must reach the disk before the file takes the real name; otherwise a crash could
    // leave `path` naming an incomplete image.
    if (hr == S_OK && ::fsync(fd) != 0)
        hr = STG_E_WRITEFAULT;
    live.release();
    if (hr == S_OK)
        if (os::Win32Error e = os::placeFile(tmp, path, true); e != os::ERROR_SUCCESS_)
            hr = fromWin32(e);
    if (hr != S_OK) {
        ::unlink(native.c_str());
        return hr;
    }
    // Only after the replacement succeeds does the document switch descriptors. Whatever else
    // shares the old handle keeps it open and can go on reading from it.
    file = std::move(fresh);
    dirty = false;
    return S_OK;
}

} // namespace detail
} // namespace olestorage
