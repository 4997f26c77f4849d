// A whole-file optimiser (PNG, TIFF): reads the input file and writes the output file, which the
// caller has created as its temporary output. run never throws; every failure is a result code.
#pragma once

#include <string>

#include "engine/fileopt/FileOptimizerResult.h"
#include "engine/settings/IProgress.h"
#include "platform/os/Files.h"

namespace qvng {

class IFileOptimizer {
public:
    virtual ~IFileOptimizer() = default;
    virtual FileOptimizerResult run(const char16_t* inputPath, const char16_t* outputPath, IProgress& progress) = 0;

protected:
    // The libraries take every path in its UTF-8 form, so no file is refused for the characters
    // of its name. False, with the failed result naming the path, only for a text that has no
    // UTF-8 form (an unpaired surrogate), which names no file.
    static bool checkPaths(const char16_t* inputPath, const char16_t* outputPath, FileOptimizerResult& failure) {
        for (const char16_t* path : {inputPath, outputPath}) {
            if (os::nativePath(path).empty()) {
                failure = FileOptimizerResult::make(FileOptimizerResult::kFailed,
                                                    u"Failed to convert path \"" + std::u16string(path) + u"\" to UTF-8");
                return false;
            }
        }
        return true;
    }
};

} // namespace qvng
