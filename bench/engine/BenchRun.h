// One file through the desktop program's per-file optimiser, as the measuring program runs it:
// the options become the profile, every type is selected, tagged files are optimised again, and
// the tag and the placement are left out so that the figures measure the optimisation alone
// (--as-desktop keeps the desktop program's tag check and tag; the placement stays left out).
#pragma once

#include <cstdint>
#include <string>

#include "BenchOptions.h"
#include "workflow/optimizer/IWordResaver.h"

struct Outcome {
    std::int64_t outputBytes = -1; // -1: no output written
    std::string text;
};

// The engine's detected type of the file (DetectFileType's codes). Throws when another process
// holds a compound file open.
int detectType(const std::string& path);
// The name of the type in the format table, and whether the table has an optimiser for it.
std::string typeName(int detectedType);
bool hasOptimizer(int detectedType);
// A compound file that cannot be read whole: the optimiser's pre-checks say so.
bool isDamaged(const std::string& path);

// Copies a finished result to the output path through a temporary sibling that is renamed into
// place, so that a full disk leaves nothing behind; returns the bytes written. Throws
// std::runtime_error naming the reason and the output.
std::int64_t placeOutput(const std::u16string& result, const std::string& output);

// Optimises input; writes the result to output (a path that does not exist yet) only when the
// optimiser kept one. Word documents that need a re-save go through resaver, which the files of
// one measurement share as a run's files do.
Outcome optimizeFile(const std::string& input, const std::string& output, const BenchOptions& options,
                     IWordResaver& resaver);
