// The table from detected file type to the function that optimises a file of that type. A new
// optimiser adds its type here: one function and one table entry.
#pragma once

#include <cstdint>
#include <string>

#include "BenchOptions.h"

struct Outcome {
    std::int64_t outputBytes = -1; // -1: no output written
    std::string text;
};

// Optimises input into output (a path that does not exist yet); writes output only when the
// result is smaller. Exceptions are the caller's to report.
using OptimizeFunction = Outcome (*)(const std::string& input, const std::string& output, const BenchOptions& options);

struct OptimizerEntry {
    int detectedType;
    const char* typeName;
    OptimizeFunction optimize; // null: recognised, but no optimiser yet
};

// The engine's file-type detection (codes of DetectFileType). Throws when another process holds
// a compound file open.
int detectType(const std::string& path);
const char* typeName(int detectedType);
const OptimizerEntry* findOptimizer(int detectedType);
