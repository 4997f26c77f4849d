// Whether optimising a file is worth doing, from its type, size and optimisation tag and the
// current settings. Asked for every file the workflow is given and every entry of a zip archive.
#pragma once

#include <cstdint>
#include <string>

#include "engine/detect/DetectFileType.h"

// A result is kept only when it is at least this many bytes smaller than its input (the
// workflow's size test), so a file or zip entry no larger than this is never worth optimising.
inline constexpr std::uint64_t kMinimumSaving = 10240;

class IOfficeTagSettings;
class IOptimizeSubSettings;
class IPDFTagSettings;

class IShouldOptimizeFile {
public:
    enum Result {
        Optimize = 0,
        TooSmall = 1,         // smaller than the minimum size
        AlreadyOptimized = 2, // tagged with settings at least as strong, size hardly changed
        TypeNotSelected = 3,
    };

    // fileSize: the size of the file as it is on disk. The tag settings may be null.
    virtual int shouldOptimize(DetectFileType::Type type, const std::u16string& path, std::int64_t fileSize,
                               const IOptimizeSubSettings& selection, const IPDFTagSettings* pdfTagSettings,
                               const IOfficeTagSettings* officeTagSettings) = 0;
    virtual ~IShouldOptimizeFile() = default;
};
