// The Notes add-in's skip decision for one detached attachment: the minimum size, the selected
// types (PNG and TIFF are never selected here) and whether the file already carries an
// optimisation tag; the tag's settings are not compared with the current profile.
#pragma once

#include <functional>

#include "engine/skip/IShouldOptimizeFile.h"

class ShouldOptimizeFileImpl : public IShouldOptimizeFile {
public:
    // Tells whether a PDF carries the optimisation tag; null asks the PDF tag library.
    using PDFTagCheck = std::function<bool(const std::u16string& path)>;

    explicit ShouldOptimizeFileImpl(PDFTagCheck pdfIsTagged = nullptr);

    // fileSize: -1 when it could not be read (counts as 0 KB). The tag settings are not read.
    // Never throws: a tag that cannot be read counts as none.
    int shouldOptimize(DetectFileType::Type type, const std::u16string& path, std::int64_t fileSize,
                       const IOptimizeSubSettings& selection, const IPDFTagSettings* pdfTagSettings,
                       const IOfficeTagSettings* officeTagSettings) override;

private:
    PDFTagCheck pdfIsTagged_;
};
