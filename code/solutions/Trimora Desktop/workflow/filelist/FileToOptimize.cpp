/*
 * Measures a file when its entry is made and works out the reduction once a result size is known.
 */
#include "workflow/filelist/FileToOptimize.h"

#include "platform/os/Files.h"

// The size and the icon source read sourcePath, not path, which has been moved from; sourcePath
// must stay declared before them.
FileToOptimize::FileToOptimize(std::u16string path, FileIconCache* iconCache)
    : sourcePath(std::move(path)), originalSize(fileSizeOf(sourcePath)),
      iconSource(std::make_shared<FileIconSource>(sourcePath, iconCache)) {}

// 50000 down to 20000 gives 100 - 40 = 60 percent; a larger result gives a negative reduction.
void FileToOptimize::setOptimizedSize(std::uint64_t size) {
    optimizedSize = size;
    reduction = originalSize == 0 ? 0.0
                                  : 100.0 - static_cast<double>(size) / static_cast<double>(originalSize) * 100.0;
}

std::uint64_t fileSizeOf(const std::u16string& path) {
    os::FileInfo info;
    if (os::fileInfo(path, info) != os::ERROR_SUCCESS_ || info.isDirectory || info.size < 0)
        return 0;
    return static_cast<std::uint64_t>(info.size);
}
