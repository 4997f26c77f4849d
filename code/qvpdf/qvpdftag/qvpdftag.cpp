#include "qvpdf/qvpdftag/qvpdftag.h"

#include <string>

#include "platform/os/Files.h"
#include "qvpdf/qvpdftag/QVPDFTag.h"

namespace {

// The version this program writes into its tags.
constexpr PDFVersionInfo kThisVersion{9, 1, 4, false};
// Writing the size can change the size: the number of its digits may change once, and a further
// pass settles it.
constexpr int kMaxWritePasses = 3;

std::int64_t sizeOf(const std::u16string& path) {
    os::FileInfo info;
    return os::fileInfo(path, info) == os::ERROR_SUCCESS_ ? info.size : 0;
}

} // namespace

bool QVPDFTagRead(const char16_t* path, PDFSettingsInfo* settings, std::int64_t* fileSize,
                  PDFVersionInfo* version) {
    if (!path || !settings || !fileSize || !version)
        return false;
    try {
        QVPDFTag tag;
        if (!tag.readTag(path))
            return false;
        *settings = tag.settings;
        *fileSize = tag.fileSize;
        *version = tag.version;
        return true;
    } catch (...) {
        return false; // memory, or a path that cannot be converted: no tag read
    }
}

bool QVPDFTagWrite(const char16_t* path, const PDFSettingsInfo& settings, bool serverEdition) {
    if (!path)
        return false;
    try {
        const std::u16string file(path);
        for (int pass = 0; pass < kMaxWritePasses; ++pass) {
            QVPDFTag tag;
            tag.version = kThisVersion;
            tag.version.serverEdition = serverEdition;
            tag.settings = settings;
            tag.fileSize = sizeOf(file);
            if (!tag.writeTag(file))
                return false;
            if (sizeOf(file) == tag.fileSize)
                return true;
        }
        return false; // the recorded size is not the file's
    } catch (...) {
        return false;
    }
}

bool QVPDFTagIsAlreadyOptimized(const char16_t* path) {
    PDFSettingsInfo settings;
    std::int64_t fileSize = 0;
    PDFVersionInfo version;
    return QVPDFTagRead(path, &settings, &fileSize, &version);
}
