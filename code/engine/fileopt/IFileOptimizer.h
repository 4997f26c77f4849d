// A whole-file optimiser (PNG, TIFF): reads the input file and writes the output file, which the
// caller has created as its temporary output. run never throws; every failure is a result code.
#pragma once

#include "engine/fileopt/FileOptimizerResult.h"
#include "engine/settings/IProgress.h"

namespace qvng {

class IFileOptimizer {
public:
    virtual ~IFileOptimizer() = default;
    virtual FileOptimizerResult run(const char16_t* inputPath, const char16_t* outputPath, IProgress& progress) = 0;
};

} // namespace qvng
