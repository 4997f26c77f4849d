// Rewrites an uncompressed TIFF file page by page with LZW compression and horizontal
// differencing, carrying over the descriptive tags, colour profile, XMP, IPTC, Photoshop and EXIF
// blocks. It refuses a file whose first image is already compressed and any file holding a tag
// that would not be carried over. One object serves one run; libtiff handles still open are closed
// when it is destroyed.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/fileopt/tiff/TIFFFileChannel.h"
#include "engine/settings/IProgress.h"

struct tiff;

namespace qvng {

class TIFFRewriter {
public:
    enum Result : int {
        kRewritten = 0,
        kCannotOpenInput = 2,
        kCannotCreateOutput = 3,
        kReadTags = 4,
        kExifCount = 5,
        kExifProcessing = 6,
        kWriteDirectory = 7,
        kCopyDirectory = 8,
        kCompressedImage = 9,
        kUnsupportedTags = 10,
        kFileSize = 11,
        kNotSmaller = 12, // rewritten, but the result is not smaller than the input
        kCancelled = 13,
    };

    // Switches libtiff's process-wide error and warning handlers off.
    TIFFRewriter(std::u16string inputPath, std::u16string outputPath, IProgress& progress);
    ~TIFFRewriter();
    TIFFRewriter(const TIFFRewriter&) = delete;
    TIFFRewriter& operator=(const TIFFRewriter&) = delete;

    Result rewrite();
    // Why the last rewrite failed: the system's text when opening, reading or writing a file failed
    // just then (a full disk, say), else what the rewriter found wrong with the file, else
    // libtiff's first error message; empty when none of them said anything.
    std::u16string failureReason() const;
    // A write failed because the disk (or quota) was full.
    bool failedForSpace() const;

private:
    enum class Kind { Main, Exif };

    Result rewritePages();
    Result checkTags(Kind kind, const std::vector<std::uint32_t>& rawTags, bool firstPage);
    Result copyExif(std::uint16_t page);
    bool setUpDirectory();
    bool copyTag(std::uint32_t tag, int count, int type);
    bool copyCountedArray(std::uint32_t tag);
    bool copyImage(std::uint32_t width, std::uint32_t length, std::uint16_t samples, std::uint16_t bits);
    // Every strip or tile of the input page lies in the file, they claim no more bytes than the
    // file holds, and stored uncompressed each holds all the rows it stands for: so the copy's
    // work is bounded by the file's size. False, with the reason kept, otherwise.
    bool imageDataInFile(std::uint32_t length);
    bool copyStripsByRow(std::uint16_t planarIn, std::uint32_t length, std::uint16_t samples);
    bool copyDecodedStrips();
    bool copyTiles(std::uint16_t planarIn, std::uint32_t width, std::uint32_t length, std::uint16_t samples,
                   std::uint16_t bits);
    // Counts image bytes copied and asks the progress for a cancel every few megabytes; false
    // once the user has cancelled.
    bool proceed(std::uint64_t bytes);
    void closeHandles();
    tiff* open(const std::u16string& path, const std::string& native, const char* mode, TIFFFileChannel& channel);
    static int onLibraryError(tiff*, void* rewriter, const char* module, const char* format, va_list arguments);

    std::u16string inputPath_;
    std::u16string outputPath_;
    std::string inputNative_;
    std::string outputNative_;
    IProgress& progress_;
    tiff* in_ = nullptr;
    tiff* out_ = nullptr;
    std::int64_t inputSize_ = 0;
    std::vector<std::uint32_t> knownMainTags_;
    std::vector<std::uint32_t> knownExifTags_;
    std::vector<std::vector<std::uint32_t>> rawTagLists_;
    std::vector<std::uint32_t> rawExifTags_;
    // Taken from the first page that needs them and kept for the later pages.
    std::int32_t tileWidth_ = -1;
    std::int32_t tileLength_ = -1;
    std::int32_t rowsPerStrip_ = 0; // 0 not yet known, -1 one strip per page
    std::uint16_t planarConfig_ = 0xFFFF;
    // The input page is JPEG data read back as RGB although it says YCbCr.
    bool jpegAsRGB_ = false;
    TIFFFileChannel inChannel_;
    TIFFFileChannel outChannel_;
    // The errno of the first open, read, write or seek of the run that failed; 0 when none did.
    int systemErrno_ = 0;
    // What the rewriter itself found wrong with the file.
    std::u16string dataError_;
    // libtiff's first error message of the run.
    std::string libraryError_;
    std::uint64_t unpolledBytes_ = 0;
    bool cancelled_ = false;
};

} // namespace qvng
