/*
 * Construction touches only the source, so createOutput must run before anything is copied or
 * committed to the output.
 */
#include "engine/ole/CompoundFile.h"

CompoundFile::CompoundFile(std::u16string sourcePath, std::u16string outputPath)
    : sourcePath_(std::move(sourcePath)), outputPath_(std::move(outputPath)) {
    storage_.open(sourcePath_);
}

CompoundFile::~CompoundFile() = default;

void CompoundFile::createOutput() { storage_.create(outputPath_); }
