#include "workflow/optimizer/FileProgress.h"

void FileProgress::complete() { run_.complete(); }

void FileProgress::addWork(int units, bool isFinal) { run_.addWork(units, isFinal); }

bool FileProgress::advance(int units, bool isFinal) { return run_.advance(units, isFinal); }

void FileProgress::pictureOverMetadataLimit() { picturesOverMetadataLimit_ = true; }

void FileProgress::clearNotices() { picturesOverMetadataLimit_ = false; }
