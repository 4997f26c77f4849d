// A check the zip library does not make: that every entry's local header exists and names the
// compression method of its central directory record. The library reads entries by the directory
// alone and writes unchanged entries back with a local header made from it, so an entry whose two
// headers disagree would come out as data that no reader can decompress. The directory is read
// straight from the file (zip64 records included), every count, length and offset checked against
// the file before use.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace zipkit {

struct LocalHeaderProblem {
    std::size_t entryIndex = 0; // in directory order; meaningless when the directory itself is bad
    bool directoryUnreadable = false;
    std::u16string reason;
};

// True when the directory holds entryCount records and every local header agrees with its record;
// otherwise false with the first problem found.
bool checkLocalHeaders(std::FILE* file, std::size_t entryCount, LocalHeaderProblem& problem);

} // namespace zipkit
