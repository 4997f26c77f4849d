#include "engine/fileopt/tiff/TIFFRewriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <set>

#include <tiffio.h>

#include "engine/fileopt/tiff/TIFFDirectoryScanner.h"
#include "engine/fileopt/tiff/TIFFFileChannel.h"
#include "engine/fileopt/tiff/TIFFRewriter_p.h"
#include "platform/os/Files.h"
#include "platform/os/Text.h"
#include "platform/os/Win32Error.h"

namespace qvng {

namespace {

// libtiff allocates strip and tile buffers from sizes in the file; a damaged file must not make
// it ask for more than this in one piece.
constexpr tmsize_t kMaxLibtiffAllocation = tmsize_t{1} << 30;

// Tags that only describe how a later page is stored now: its data are decoded and written as LZW
// strips or tiles, so they need not be carried over.
constexpr std::array<std::uint32_t, 3> kLaterPageLayoutTags = {324, 325, 347};

// errno values that mean a file could not be read or written, whatever the format.
bool isSystemFailure(int err) {
    switch (err) {
    case ENOSPC: case EDQUOT: case EIO: case EFBIG: case EACCES: case EPERM: case EROFS: case ENOENT:
        return true;
    default:
        return false;
    }
}

bool fileSize(const std::u16string& path, std::int64_t& size) {
    os::FileInfo info;
    if (os::fileInfo(path, info) != 0 || info.isDirectory)
        return false;
    size = info.size;
    return true;
}

// Whether libtiff holds a value for the tag in the current directory. TIFFGetField writes up to
// four values or pointers depending on the tag; each lands in a scratch slot large enough for any.
bool isSet(TIFF* tif, std::uint32_t tag) {
    if (!TIFFFindField(tif, tag, TIFF_ANY))
        return false;
    alignas(16) unsigned char slots[4][32] = {};
    return TIFFGetField(tif, tag, slots[0], slots[1], slots[2], slots[3]) == 1;
}

bool contains(const std::vector<std::uint32_t>& sorted, std::uint32_t tag) {
    return std::binary_search(sorted.begin(), sorted.end(), tag);
}

} // namespace

TIFFRewriter::TIFFRewriter(std::u16string inputPath, std::u16string outputPath, IProgress& progress)
    : inputPath_(std::move(inputPath)), outputPath_(std::move(outputPath)), inputNative_(os::nativePath(inputPath_)),
      outputNative_(os::nativePath(outputPath_)), progress_(progress) {
    for (const auto& entry : tiffrw::kMainCopyTable)
        knownMainTags_.push_back(entry.tag);
    knownMainTags_.insert(knownMainTags_.end(), tiffrw::kOtherKnownMainTags.begin(), tiffrw::kOtherKnownMainTags.end());
    std::sort(knownMainTags_.begin(), knownMainTags_.end());
    knownExifTags_.assign(tiffrw::kKnownExifTags.begin(), tiffrw::kKnownExifTags.end());
    std::sort(knownExifTags_.begin(), knownExifTags_.end());
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
}

TIFFRewriter::~TIFFRewriter() { closeHandles(); }

// Each handle reports to its own rewriter, so that nothing process-wide collects messages, and
// reads and writes its file through a channel that tells system failures apart.
TIFF* TIFFRewriter::open(const std::u16string& path, const std::string& native, const char* mode,
                         TIFFFileChannel& channel) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxLibtiffAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options, &TIFFRewriter::onLibraryError, this);
    TIFF* handle = channel.open(path, native, mode, options, &systemErrno_);
    TIFFOpenOptionsFree(options);
    return handle;
}

int TIFFRewriter::onLibraryError(TIFF*, void* rewriter, const char*, const char* format, va_list arguments) {
    auto* self = static_cast<TIFFRewriter*>(rewriter);
    if (self->libraryError_.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        self->libraryError_ = text[0] ? text : "libtiff error";
    }
    return 1; // handled: the process-wide handler (switched off) is not called
}

std::u16string TIFFRewriter::failureReason() const {
    if (isSystemFailure(systemErrno_))
        return os::errnoText(systemErrno_);
    if (!dataError_.empty())
        return dataError_;
    return os::utf8ToUtf16Lenient(libraryError_);
}

bool TIFFRewriter::failedForSpace() const {
    return systemErrno_ != 0 && os::isDiskFull(os::win32FromErrno(systemErrno_));
}

bool TIFFRewriter::proceed(std::uint64_t bytes) {
    constexpr std::uint64_t kPollBytes = 4 << 20;
    unpolledBytes_ += bytes;
    if (unpolledBytes_ >= kPollBytes) {
        unpolledBytes_ = 0;
        cancelled_ = cancelled_ || progress_.advance(0, false);
    }
    return !cancelled_;
}

void TIFFRewriter::closeHandles() {
    if (in_)
        TIFFClose(in_);
    if (out_)
        TIFFClose(out_);
    in_ = nullptr;
    out_ = nullptr;
}

TIFFRewriter::Result TIFFRewriter::rewrite() {
    if (inputNative_.empty() || outputNative_.empty())
        return inputNative_.empty() ? kCannotOpenInput : kCannotCreateOutput;
    libraryError_.clear();
    dataError_.clear();
    systemErrno_ = 0;
    out_ = open(outputPath_, outputNative_, "wcm", outChannel_);
    if (!out_)
        return kCannotCreateOutput;
    in_ = open(inputPath_, inputNative_, "rcm", inChannel_);
    if (!in_)
        return kCannotOpenInput;

    TIFFDirectoryScanner scanner(inputPath_);
    if (!scanner.scan(0))
        return kReadTags;
    rawTagLists_ = scanner.getTagLists();
    if (!fileSize(inputPath_, inputSize_))
        return kFileSize;

    if (const Result r = rewritePages(); r != kRewritten)
        return r;

    const bool flushed = TIFFFlush(out_) == 1;
    closeHandles();
    if (!flushed)
        return kWriteDirectory;
    std::int64_t outputSize = 0;
    if (!fileSize(outputPath_, outputSize))
        return kFileSize;
    return outputSize < inputSize_ ? kRewritten : kNotSmaller;
}

TIFFRewriter::Result TIFFRewriter::rewritePages() {
    for (std::size_t page = 0;; ++page) {
        // Every page libtiff reads must be one the scanner found, and the other way round, so
        // that no page is dropped without notice and every page's tags are checked.
        if (page >= rawTagLists_.size() || page > 0xFFFE)
            return kReadTags;
        if (const Result r = checkTags(Kind::Main, rawTagLists_[page], page == 0); r != kRewritten)
            return r;
        if (const Result r = copyExif(static_cast<std::uint16_t>(page)); r != kRewritten)
            return r;
        if (!setUpDirectory())
            return cancelled_ ? kCancelled : kCopyDirectory;
        if (!TIFFWriteDirectory(out_))
            return kWriteDirectory;
        // Each page is its share of the file's hundred units.
        const std::size_t pages = rawTagLists_.size();
        if (progress_.advance(static_cast<int>((page + 1) * 100 / pages - page * 100 / pages), false))
            return kCancelled;
        if (TIFFLastDirectory(in_))
            return page + 1 == rawTagLists_.size() ? kRewritten : kReadTags;
        if (!TIFFReadDirectory(in_))
            return kReadTags;
    }
}

TIFFRewriter::Result TIFFRewriter::checkTags(Kind kind, const std::vector<std::uint32_t>& rawTags, bool firstPage) {
    // The tags libtiff holds for the directory: every tag it keeps a flag for or that the file
    // names, probed one by one, and every custom value it read.
    std::set<std::uint32_t> candidates(rawTags.begin(), rawTags.end());
    if (kind == Kind::Main)
        candidates.insert(tiffrw::kLibtiffFlaggedTags.begin(), tiffrw::kLibtiffFlaggedTags.end());
    std::set<std::uint32_t> setTags;
    for (const std::uint32_t tag : candidates)
        if (isSet(in_, tag))
            setTags.insert(tag);
    const int customCount = TIFFGetTagListCount(in_);
    for (int i = 0; i < customCount; ++i)
        setTags.insert(TIFFGetTagListEntry(in_, i));
    if (kind == Kind::Main) {
        // 255 shares its flag with 254; strip and tile arrays share theirs with each other.
        setTags.erase(255);
        if (TIFFIsTiled(in_)) {
            setTags.erase(273);
            setTags.erase(279);
        } else {
            setTags.erase(324);
            setTags.erase(325);
        }
    }

    bool consistent = true;
    for (const std::uint32_t tag : rawTags)
        consistent = consistent && setTags.count(tag) != 0;
    const std::set<std::uint32_t> raw(rawTags.begin(), rawTags.end());
    for (const std::uint32_t tag : setTags)
        // libtiff reports a planar configuration also when the file leaves it out.
        consistent = consistent && (raw.count(tag) != 0 || tag == TIFFTAG_PLANARCONFIG);

    const std::vector<std::uint32_t>& known = kind == Kind::Main ? knownMainTags_ : knownExifTags_;
    bool supported = true;
    for (const std::uint32_t tag : setTags) {
        const bool laterPageLayout = kind == Kind::Main && !firstPage &&
                                     std::find(kLaterPageLayoutTags.begin(), kLaterPageLayoutTags.end(), tag) !=
                                         kLaterPageLayoutTags.end();
        supported = supported && (contains(known, tag) || laterPageLayout);
    }

    bool uncompressed = true;
    if (kind == Kind::Main && firstPage) {
        std::uint16_t compression = COMPRESSION_NONE;
        TIFFGetFieldDefaulted(in_, TIFFTAG_COMPRESSION, &compression);
        uncompressed = compression == COMPRESSION_NONE;
    }
    if (consistent && supported && uncompressed)
        return kRewritten;
    return uncompressed ? kUnsupportedTags : kCompressedImage;
}

TIFFRewriter::Result TIFFRewriter::copyExif(std::uint16_t page) {
    std::uint64_t exifOffset = 0;
    if (!TIFFGetField(in_, TIFFTAG_EXIFIFD, &exifOffset))
        return kRewritten;
    if (!TIFFReadEXIFDirectory(in_, exifOffset))
        return kExifProcessing;
    TIFFDirectoryScanner scanner(inputPath_);
    if (!scanner.scan(exifOffset))
        return kReadTags;
    if (scanner.getTagLists().size() != 1)
        return kExifCount;
    rawExifTags_ = scanner.getTagLists().front();
    if (const Result r = checkTags(Kind::Exif, rawExifTags_, false); r != kRewritten)
        return r;

    if (TIFFCreateEXIFDirectory(out_) != 0)
        return kExifProcessing;
    for (const auto& entry : tiffrw::kExifCopyTable)
        if (!copyTag(entry.tag, entry.count, entry.type))
            return kExifProcessing;
    std::uint8_t* version = nullptr;
    if (TIFFGetField(in_, EXIFTAG_EXIFVERSION, &version) && version && !TIFFSetField(out_, EXIFTAG_EXIFVERSION, version))
        return kExifProcessing;
    for (const std::uint32_t tag : {EXIFTAG_USERCOMMENT, EXIFTAG_FILESOURCE, EXIFTAG_SCENETYPE, EXIFTAG_CFAPATTERN})
        if (!copyCountedArray(tag))
            return kExifProcessing;

    std::uint64_t written = 0;
    if (!TIFFWriteCustomDirectory(out_, &written))
        return kExifProcessing;
    // TIFFCreateDirectory does not release the custom values of the directory it replaces.
    TIFFFreeDirectory(out_);
    if (TIFFCreateDirectory(out_) != 0 || !TIFFSetField(out_, TIFFTAG_EXIFIFD, written) || !TIFFSetDirectory(in_, page))
        return kExifProcessing;
    return kRewritten;
}

} // namespace qvng
