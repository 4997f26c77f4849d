// A whole-file optimiser (PNG, TIFF): reads the input file and writes the output file, which the
// caller has created as its temporary output. run never throws; every failure is a result code.
#pragma once

#include "engine/errors/Exception.h"
#include "engine/fileopt/FileOptimizerResult.h"
#include "engine/settings/IProgress.h"
#include "utils/AnsiPath.h"

namespace qvng {

class IFileOptimizer {
public:
    virtual ~IFileOptimizer() = default;
    virtual FileOptimizerResult run(const char16_t* inputPath, const char16_t* outputPath, IProgress& progress) = 0;

protected:
    // Both paths in the form the libraries open files by: every name a folder holds has one, so
    // no file is refused for the characters of its name. False, with the failed result carrying
    // the conversion's message, only for a text that names no file (an unpaired surrogate).
    static bool toAnsiPaths(const char16_t* inputPath, const char16_t* outputPath, qvutils::AnsiPath& input,
                            qvutils::AnsiPath& output, FileOptimizerResult& failure) {
        try {
            input.set(inputPath);
            output.set(outputPath);
            return true;
        } catch (const Exception& e) {
            failure = FileOptimizerResult::make(FileOptimizerResult::kFailed, e.getMessage());
            return false;
        }
    }
};

} // namespace qvng
