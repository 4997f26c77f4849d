// What the measuring program was told: the profile values and how to run each file.
#pragma once

#include <string>
#include <vector>

struct BenchOptions {
    // The built-in profile's values.
    int jpegQualityLevel = 7;
    int screenWidth = 1280;
    int screenHeight = 800;
    bool allowResizing = true;
    bool allowJPEGConversion = true;
    bool deleteCroppedAreas = true;
    bool removeExif = false;
    bool flattenEmbeddedObjects = false;

    // Ends each file as the desktop program would: a file whose tag says it was optimised already is
    // skipped ("Reoptimize optimized files" off), and a result gets its tag before the last check
    // that it saves at least 10240 bytes. Otherwise every file is optimised again and untagged.
    bool asDesktop = false;

    std::string outFolder;
    bool isolate = false;
    int timeoutSeconds = 120;
    long memoryLimitMB = 2048;
    std::vector<std::string> files;

    // The options as given (every argument that is not a file), which an isolated child is given too.
    std::vector<std::string> optionArguments;
    // Set in an isolated child: the folder it works in (see runIsolatedChild).
    std::string childFolder;
};

// Parses the command line; on an error or --help prints the usage and answers false.
bool parseBenchOptions(int argc, char** argv, BenchOptions& options, int& exitCode);
