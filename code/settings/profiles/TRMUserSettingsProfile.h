// A named profile of the user; starts with the defaults and version 2.0.
#pragma once

#include "settings/profiles/TRMSettingsProfileBase.h"

// The setters write straight into inherited fields and store values as given, without clamping: a
// quality of 12 stays 12 here, while the profile loader turns a 12 found in a file into 9.
class TRMUserSettingsProfile : public TRMSettingsProfileBase {
public:
    // Takes over the settings but not the version, so a profile at version 1.5 is still at 1.5
    // afterwards.
    void assignFrom(std::shared_ptr<ITRMSettingsProfile> source) override;
    bool isBuiltIn() const override { return false; }
    std::int32_t getVerMajor() const override { return verMajor_; }
    std::int32_t getVerMinor() const override { return verMinor_; }

    // The version read from a profile file.
    void setVerMajor(std::int32_t value) { verMajor_ = value; }
    void setVerMinor(std::int32_t value) { verMinor_ = value; }

    // The struct is replaced as a whole. To change one value, read the struct, alter it and set it
    // back.
    void setPDFImageSettings(const ImageSettings& value) override { pdfImage_ = value; }
    void setPDFDeletePrivateAppData(bool value) override { pdfDeletePrivateAppData_ = value; }
    void setPDFSubsetEmbeddedFonts(bool value) override { pdfSubsetEmbeddedFonts_ = value; }
    void setPPTImageSettings(const ImageSettings& value) override { pptImage_ = value; }
    void setPPTOfficeSettings(const OfficeImageOptions& value) override { pptOffice_ = value; }
    void setPPTOptimizeImagesOnSlideMasters(bool value) override { pptOptimizeSlideMasters_ = value; }
    void setWordImageSettings(const ImageSettings& value) override { wordImage_ = value; }
    void setWordOfficeSettings(const OfficeImageOptions& value) override { wordOffice_ = value; }
    void setExcelImageSettings(const ImageSettings& value) override { excelImage_ = value; }
    void setExcelOfficeSettings(const OfficeImageOptions& value) override { excelOffice_ = value; }
    void setJPEGImageSettings(const ImageSettings& value) override { jpegImage_ = value; }
    void setJPEGRemoveEXIF(bool value) override { jpegRemoveEXIF_ = value; }
};
