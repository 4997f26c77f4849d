// The small files the optimiser and progress-run tests work on (a photo that shrinks well, one too
// small to save 10 KB, zips holding the photo), made once per test program by
// optimizer/tests/fixtures/make_files.py, outside any test's sandbox.
#pragma once

#include <filesystem>

#include "TestSupport.h"

// Their folder; empty when they could not be made.
inline std::filesystem::path optimizerFixtures() {
    static const trmtest::TempDir dir;
    static const bool made = [] {
        const auto script = trmtest::sourceDir() /
                            "code/solutions/Trimora Desktop/workflow/optimizer/tests/fixtures/make_files.py";
        return trmtest::run({trmtest::python(), script.string(), dir.path().string()}).exitCode == 0;
    }();
    return made ? dir.path() : std::filesystem::path();
}
