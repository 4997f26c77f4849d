// A true-colour PNG of any size written straight to disk, for the tests that need a picture too
// large to make with PIL in reasonable time: smooth ramps with a fine pattern, so that it has many
// colours and quantising it takes real work.
#pragma once

#include <filesystem>

namespace fileopttest {

void writeGradientPng(const std::filesystem::path& path, int width, int height);

} // namespace fileopttest
