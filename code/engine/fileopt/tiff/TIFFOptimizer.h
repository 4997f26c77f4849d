// Rewrites a TIFF file losslessly with LZW compression (see TIFFRewriter). Codes 1000 and 1001
// mark a file that is already compressed or holds tags that would be lost; the workflow shows its
// own texts for them.
#pragma once

#include "engine/fileopt/IFileOptimizer.h"

namespace qvng {

class TIFFOptimizer : public IFileOptimizer {
public:
    FileOptimizerResult run(const char16_t* inputPath, const char16_t* outputPath, IProgress& progress) override;
};

} // namespace qvng
