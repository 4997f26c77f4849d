// The run's files in the order they were added (at most kMaxFiles), and the sums and counts the
// progress controller and the results read from them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "workflow/filelist/FileToOptimize.h"

using FileList = std::vector<std::shared_ptr<FileToOptimize>>;

inline constexpr std::size_t kMaxFiles = 10000;

std::uint64_t totalOriginalSize(const FileList& files);
// The optimised size of each entry, or its original size where there is none.
std::uint64_t totalResultSize(const FileList& files);
// The current sizes on disk of the paths.
std::uint64_t listedFilesSize(const std::vector<std::u16string>& paths);
// Entries that failed, were not reduced or were cancelled (status 2, 3 or 4).
int countProblemFiles(const FileList& files);
// Entries with no final status (not 1 to 4).
int countUnfinishedFiles(const FileList& files);
// The file is detected as a JPEG picture; false on any failure.
bool isJPEGFile(const std::u16string& path);
