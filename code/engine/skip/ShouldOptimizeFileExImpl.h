// The desktop program's skip decision. Office tags are read through createFileTag, PDF tags
// through the PDF tag library.
#pragma once

#include <optional>

#include "engine/skip/IShouldOptimizeFile.h"
#include "engine/tags/IFileTag.h"

class ShouldOptimizeFileExImpl : public IShouldOptimizeFile {
public:
    // Never throws for a file that cannot be read: its tag then counts as absent.
    int shouldOptimize(DetectFileType::Type type, const std::u16string& path, std::int64_t fileSize,
                       const IOptimizeSubSettings& selection, const IPDFTagSettings* pdfTagSettings,
                       const IOfficeTagSettings* officeTagSettings) override;

private:
    int decidePDF(const std::u16string& path, std::int64_t fileSize, const IPDFTagSettings* current) const;
    int decideOffice(DetectFileType::Type type, const std::u16string& path, std::int64_t fileSize,
                     const IOfficeTagSettings* current) const;
};

// The steps every skip decision starts with, in this order: the minimum size, the type selection
// (a type not allowed is never selected, whatever the settings say), then optimising tagged files
// again. Nothing when the file's tag decides.
std::optional<int> decideBeforeTag(DetectFileType::Type type, std::int64_t fileSize,
                                   const IOptimizeSubSettings& selection, bool typeAllowed = true);

// True when the current settings would optimise harder than those stored: a permission or option
// on now that was off, a lower quality level, or a smaller target (screen size for PowerPoint,
// document resolution otherwise). False without current settings.
bool compareOfficeTagSettings(const IFileTag::SettingsInfo& stored, DetectFileType::Type type,
                              const IOfficeTagSettings* current);
