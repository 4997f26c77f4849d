// Re-quantises a PNG file with pngquant, run in this process (Pngquant.h) with a fixed argument
// vector. The output is written only when it is worth it; code 1 tells the caller that pngquant kept
// the input, and kCancelled that the progress sink's cancel stopped it (the output file is then
// left as it was). The run reports its progress in 100 units.
#pragma once

#include "engine/fileopt/IFileOptimizer.h"

namespace qvng {

class PNGOptimizer : public IFileOptimizer {
public:
    FileOptimizerResult run(const char16_t* inputPath, const char16_t* outputPath,
                            IProgress& progress) override;
};

} // namespace qvng
