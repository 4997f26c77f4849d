// What the optimisation log says about one image element: the finder fills the reasons an image
// is not a candidate, the re-encoder the new size and the problems it met. Every text starts
// empty, every number at 0, every flag false.
#pragma once

#include <cstdint>
#include <string>

struct PDFImageLogRecord {
    std::int64_t imageSizeBefore = 0; // stored length of the image's stream, or its estimate
    std::int64_t imageSizeAfter = 0;  // the new data's length when it was compared, else 0
    std::u16string external;          // "N" for an inline image
    std::u16string mask;              // "Y", "Y (pos)" or "Y (col array)"
    std::u16string decodeArray;       // "Y": a /Decode array the finder does not accept
    std::string colourspace;
    std::u16string components;
    std::string filter;
    std::u16string bitsPerComp;
    std::u16string alternate;
    std::u16string smaskMatte;
    std::string decodeParams;      // never filled
    std::u16string resizeNegative; // "Y": drawn with exactly the identity matrix
    std::u16string filterExists;   // never filled
    std::u16string getImageException;
    std::u16string resizeRawImageProblem;
    std::u16string generalException;
    bool multipleFilters = false;
    bool omit = false;     // a candidate whose samples duplicate an earlier candidate's: no row
    bool repeated = false; // the same XObject met again, or samples unreadable (code 18): no row
    int asciiFilter = 0;   // 1: an accepted chain with ASCII85Decode, removed; 2: refused for it

    // The new data is smaller (or neither size is known) and nothing speaks against the image.
    bool isClean() const;
};
