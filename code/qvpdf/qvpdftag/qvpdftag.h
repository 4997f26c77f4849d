// The PDF tag library: reads and writes the optimisation tag that records which version of the
// program optimised a PDF, with which settings, and how large the file was then. Callers bind the
// three functions by name at load time. None lets an exception out; each opens and closes the
// document itself, on the caller's thread. Paths are null-terminated UTF-16.
#pragma once

#include <cstdint>

#if defined(QVPDFTAG_BUILDING)
#define QVPDFTAG_API __attribute__((visibility("default")))
#else
#define QVPDFTAG_API
#endif

struct PDFSettingsInfo {
    int jpegQuality = 0; // PDF JPEG quality level
    int targetPpi = 0;   // max(screen width, screen height) / 8
    bool allowJPEGConversion = false;
    bool allowResizing = false;
    bool deletePrivateAppData = false;
};

struct PDFVersionInfo {
    int major = 0;
    int minor = 0;
    int build = 0;
    bool serverEdition = false; // the tag begins with "S" instead of "D"
};

// True when the PDF carries a tag that parses; only then are the three records filled. False for
// a null pointer, a file that cannot be opened (also one that needs a password or refuses being
// changed or copied), and a missing or malformed tag.
QVPDFTAG_API bool QVPDFTagRead(const char16_t* path, PDFSettingsInfo* settings, std::int64_t* fileSize,
                               PDFVersionInfo* version);

// Writes the tag of this program version with the settings and the file's size, saving the PDF
// in place (through a temporary sibling). Writes again while writing changed the size, so the
// size recorded is the file's size before its last tag; false when the size does not settle, or
// when the file cannot be opened, tagged or saved (the file is then left as it was, unless an
// earlier pass had already tagged it).
QVPDFTAG_API bool QVPDFTagWrite(const char16_t* path, const PDFSettingsInfo& settings, bool serverEdition);

// QVPDFTagRead succeeds, whatever the values.
QVPDFTAG_API bool QVPDFTagIsAlreadyOptimized(const char16_t* path);
