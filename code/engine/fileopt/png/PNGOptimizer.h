// Re-quantises a PNG file with pngquant. The output is written only when it is smaller; code 1
// tells the caller that pngquant kept the input (its output file is then left as it was).
#pragma once

#include "engine/fileopt/IFileOptimizer.h"

namespace qvng {

class PNGOptimizer : public IFileOptimizer {
public:
    FileOptimizerResult run(const char16_t* inputPath, const char16_t* outputPath, IProgress& progress) override;
};

} // namespace qvng
