// trimora-pngquant [pngquant's options] [--] FILE: runs the engine's in-process pngquant as the
// pngquant program would run, with its exit codes; the reason for a failure goes to stderr.
#include <cstdio>

#include "engine/fileopt/png/Pngquant.h"

int main(int argc, char** argv) {
    qvng::PngquantOptions options;
    int code = qvng::pngquant_parse_options(argc, argv, &options);
    if (code == qvng::kPngquantSuccess)
        code = qvng::pngquant_main(&options);
    if (!options.failure.empty())
        std::fprintf(stderr, "%s\n", options.failure.c_str());
    return code;
}
