// pngquant run in the calling process: re-quantises one PNG file to a palette of at most 256
// colours (with alpha) through libimagequant, as the pngquant program would with the same options.
#pragma once

#include "engine/fileopt/png/PngquantOptions.h"

namespace qvng {

// Runs the quantisation that options describe (filled by pngquant_parse_options) and returns
// pngquant's exit code; options->failure says why when it is neither kPngquantSuccess nor
// kPngquantNotSmaller. The input is never written to, unless it is also the output; on any code
// but kPngquantSuccess and kPngquantCantWrite (when it may be cut short) the output file is left
// as it was. Nothing is thrown. Calls on different threads do not share state; options->progress
// is called on the calling thread.
int pngquant_main(PngquantOptions* options);

} // namespace qvng
