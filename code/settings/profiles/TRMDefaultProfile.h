// The built-in profile: the defaults, read-only. It reports version 0.0.
#pragma once

#include "settings/profiles/TRMSettingsProfileBase.h"

// Each setter has an empty body, so a write through the ITRMSettingsProfile interface is dropped
// without an error and the getters go on returning what the base constructor put in place.
class TRMDefaultProfile : public TRMSettingsProfileBase {
public:
    // Does not look at its argument, so a null pointer is harmless here.
    void assignFrom(std::shared_ptr<ITRMSettingsProfile>) override {}
    bool isBuiltIn() const override { return true; }
    // The base constructor sets verMajor_ to 2, but this getter does not read it.
    std::int32_t getVerMajor() const override { return 0; }
    std::int32_t getVerMinor() const override { return 0; }

    void setPDFImageSettings(const ImageSettings&) override {}
    void setPDFDeletePrivateAppData(bool) override {}
    void setPDFSubsetEmbeddedFonts(bool) override {}
    void setPPTImageSettings(const ImageSettings&) override {}
    void setPPTOfficeSettings(const OfficeImageOptions&) override {}
    void setPPTOptimizeImagesOnSlideMasters(bool) override {}
    void setWordImageSettings(const ImageSettings&) override {}
    void setWordOfficeSettings(const OfficeImageOptions&) override {}
    void setExcelImageSettings(const ImageSettings&) override {}
    void setExcelOfficeSettings(const OfficeImageOptions&) override {}
    void setJPEGImageSettings(const ImageSettings&) override {}
    void setJPEGRemoveEXIF(bool) override {}
};
