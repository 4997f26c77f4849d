// Holds the values of a profile with their defaults; the derived classes decide whether they
// can be changed and which version they report.
#pragma once

#include "settings/profiles/ITRMSettingsProfile.h"

// Setters, assignFrom() and the version getters are left to the derived classes, which can reach
// the protected fields directly.
class TRMSettingsProfileBase : public ITRMSettingsProfile {
public:
    TRMSettingsProfileBase();

    // The picture and Office getters return references into this object, so a reference must not
    // be used after the profile is gone.
    const ImageSettings& getPDFImageSettings() const override { return pdfImage_; }
    bool getPDFDeletePrivateAppData() const override { return pdfDeletePrivateAppData_; }
    bool getPDFSubsetEmbeddedFonts() const override { return pdfSubsetEmbeddedFonts_; }
    const ImageSettings& getPPTImageSettings() const override { return pptImage_; }
    const OfficeImageOptions& getPPTOfficeSettings() const override { return pptOffice_; }
    bool getPPTOptimizeImagesOnSlideMasters() const override { return pptOptimizeSlideMasters_; }
    const ImageSettings& getWordImageSettings() const override { return wordImage_; }
    const OfficeImageOptions& getWordOfficeSettings() const override { return wordOffice_; }
    const ImageSettings& getExcelImageSettings() const override { return excelImage_; }
    const OfficeImageOptions& getExcelOfficeSettings() const override { return excelOffice_; }
    const ImageSettings& getJPEGImageSettings() const override { return jpegImage_; }
    bool getJPEGRemoveEXIF() const override { return jpegRemoveEXIF_; }

    bool equals(const ITRMSettingsProfile& other) const override;
    // Defined through equals() so that the two cannot disagree.
    bool notEquals(const ITRMSettingsProfile& other) const override { return !equals(other); }

protected:
    // Starts as 2 and takes no part in equals().
    std::int32_t verMajor_;
    std::int32_t verMinor_;
    ImageSettings pdfImage_;
    // The plain bool fields have no initializer here; the constructor has to set each one, or it
    // would hold an indeterminate value.
    bool pdfDeletePrivateAppData_;
    bool pdfSubsetEmbeddedFonts_;
    ImageSettings pptImage_;
    OfficeImageOptions pptOffice_;
    bool pptOptimizeSlideMasters_;
    ImageSettings wordImage_;
    OfficeImageOptions wordOffice_;
    ImageSettings excelImage_;
    OfficeImageOptions excelOffice_;
    // The constructor turns allowResizing off for this family.
    ImageSettings jpegImage_;
    bool jpegRemoveEXIF_;
};
