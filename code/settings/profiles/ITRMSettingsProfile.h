// An optimisation profile: one group of picture settings per file family (PDF, PowerPoint, Word,
// Excel, JPEG pictures). Profiles are shared through shared_ptr between the provider, the editor
// and the workflow; their values are plain fields without locking (one thread at a time).
// Record getters return a reference into the profile, valid while the profile lives.
#pragma once

#include <cstdint>
#include <memory>

#include "settings/profiles/ImageSettings.h"
#include "settings/profiles/OfficeImageOptions.h"

class ITRMSettingsProfile {
public:
    virtual ~ITRMSettingsProfile() = default;

    // Copies every picture setting and flag of the source; the version stays.
    virtual void assignFrom(std::shared_ptr<ITRMSettingsProfile> source) = 0;
    virtual bool isBuiltIn() const = 0;
    virtual std::int32_t getVerMajor() const = 0;
    virtual std::int32_t getVerMinor() const = 0;

    virtual const ImageSettings& getPDFImageSettings() const = 0;
    virtual void setPDFImageSettings(const ImageSettings& value) = 0;
    virtual bool getPDFDeletePrivateAppData() const = 0;
    virtual void setPDFDeletePrivateAppData(bool value) = 0;
    virtual bool getPDFSubsetEmbeddedFonts() const = 0;
    virtual void setPDFSubsetEmbeddedFonts(bool value) = 0;

    virtual const ImageSettings& getPPTImageSettings() const = 0;
    virtual void setPPTImageSettings(const ImageSettings& value) = 0;
    virtual const OfficeImageOptions& getPPTOfficeSettings() const = 0;
    virtual void setPPTOfficeSettings(const OfficeImageOptions& value) = 0;
    virtual bool getPPTOptimizeImagesOnSlideMasters() const = 0;
    virtual void setPPTOptimizeImagesOnSlideMasters(bool value) = 0;

    virtual const ImageSettings& getWordImageSettings() const = 0;
    virtual void setWordImageSettings(const ImageSettings& value) = 0;
    virtual const OfficeImageOptions& getWordOfficeSettings() const = 0;
    virtual void setWordOfficeSettings(const OfficeImageOptions& value) = 0;

    virtual const ImageSettings& getExcelImageSettings() const = 0;
    virtual void setExcelImageSettings(const ImageSettings& value) = 0;
    virtual const OfficeImageOptions& getExcelOfficeSettings() const = 0;
    virtual void setExcelOfficeSettings(const OfficeImageOptions& value) = 0;

    virtual const ImageSettings& getJPEGImageSettings() const = 0;
    virtual void setJPEGImageSettings(const ImageSettings& value) = 0;
    virtual bool getJPEGRemoveEXIF() const = 0;
    virtual void setJPEGRemoveEXIF(bool value) = 0;

    // Compares every picture setting and flag; neither the version nor the kind of profile.
    virtual bool equals(const ITRMSettingsProfile& other) const = 0;
    virtual bool notEquals(const ITRMSettingsProfile& other) const = 0;
};
