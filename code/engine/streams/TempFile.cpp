#include "engine/streams/TempFile.h"

#include <algorithm>
#include <cerrno>

#include "engine/errors/Exception.h"
#include "engine/streams/FileStreams.h"
#include "platform/os/Files.h"

namespace {

constexpr std::size_t kTempDirectoryCapacity = 2048; // wide characters, terminating NUL included
constexpr int kZipRenameAttempts = 10;

std::u16string createPlainFile(const std::u16string& folder) {
    std::u16string path;
    if (const os::Win32Error err = os::getTempFileName(folder, u"trm", path))
        throw TempFileCreationException(new HRESULTErrorDetail(os::hresultFromWin32(err), u""));
    return path;
}

} // namespace

TempFile::TempFile(bool create, bool zipExtension) {
    if (!create)
        return;
    try {
        const std::u16string folder = getTempDirectory();
        if (!zipExtension) {
            path_ = createPlainFile(folder);
            live_ = os::LiveTemporary(path_, os::LiveTemporary::Kind::File);
            return;
        }
        // The ".zip" name is the plain name plus ".zip". A plain name freed by an earlier rename
        // can be handed out again while its ".zip" sibling still exists; the move never replaces,
        // so such a collision just costs an attempt.
        for (int attempt = 0; !folder.empty() && attempt < kZipRenameAttempts; ++attempt) {
            const std::u16string plain = createPlainFile(folder);
            const std::u16string zipName = plain + u".zip";
            if (os::moveFileNoReplace(plain, zipName) == os::ERROR_SUCCESS_) {
                path_ = zipName;
                break;
            }
            os::deleteFile(plain);
        }
        if (path_.empty())
            throw TempFileCreationException(new StringErrorDetail(u""));
        live_ = os::LiveTemporary(path_, os::LiveTemporary::Kind::File);
    } catch (...) {
        if (!path_.empty())
            os::deleteFile(path_);
        path_.clear();
        throw;
    }
}

TempFile::~TempFile() {
    live_.release();
    // Best effort, as the holders have closed their streams by now.
    if (!path_.empty())
        os::deleteFile(path_);
}

std::int64_t TempFile::getSize() {
    for (TempFileOutputStream* stream : openStreams_)
        stream->reopen();
    errno = 0;
    os::FileInfo info;
    if (path_.empty() || os::fileInfo(path_, info) != os::ERROR_SUCCESS_) {
        const int err = errno ? errno : ENOENT;
        throw FileNotFoundException(new DualErrorDetail(new ErrnoErrorDetail(err), new StringErrorDetail(path_)));
    }
    return info.size;
}

void TempFile::registerOutputStream(TempFileOutputStream* stream) { openStreams_.push_back(stream); }

void TempFile::unregisterOutputStream(TempFileOutputStream* stream) {
    openStreams_.erase(std::remove(openStreams_.begin(), openStreams_.end(), stream), openStreams_.end());
}

std::u16string getTempDirectory() {
    std::u16string folder = os::tempDirectory();
    if (folder.size() >= kTempDirectoryCapacity)
        return {};
    return folder;
}
