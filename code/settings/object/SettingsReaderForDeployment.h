// Reads the picture settings an administrator deployed under HKEY_LOCAL_MACHINE for a context
// and turns them into a named optimisation profile, the deployed profile.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "settings/profiles/IProfileProvider.h"
#include "settings/store/RegistryPersistSettings.h"

class SettingsReaderForDeployment {
public:
    // Fixes the context path for the machine reads; the user's keys need not exist.
    explicit SettingsReaderForDeployment(SettingsType type);
    virtual ~SettingsReaderForDeployment() = default;

    bool readEnableCropping(bool& value);
    bool readEnableJPEGOffice(bool& value);
    bool readEnableJPEGPDF(bool& value);
    bool readEnableQuantizationOffice(bool& value);
    bool readEnableResizingJPEG(bool& value);
    bool readEnableResizingOffice(bool& value);
    bool readEnableResizingPDF(bool& value);
    bool readJPEGQualityJPEG(std::int32_t& value);
    bool readJPEGQualityOffice(std::int32_t& value);
    bool readJPEGQualityPDF(std::int32_t& value);
    bool readScreenWidthJPEG(std::int32_t& value);
    bool readScreenWidthOffice(std::int32_t& value);
    bool readScreenWidthPDF(std::int32_t& value);
    bool readScreenHeightJPEG(std::int32_t& value);
    bool readScreenHeightOffice(std::int32_t& value);
    bool readScreenHeightPDF(std::int32_t& value);
    bool readDeletePieceInfoMode(bool& value);
    bool readSubsetEmbeddedFonts(bool& value);
    bool readFlattenMode(bool& value);
    bool readPreserveJPEGMetadataJPEGs(bool& value);

    // Builds a profile from the defaults and every deployed value and stores it under the name.
    // False, with nothing stored, when no value was deployed or the profile cannot be written.
    bool createDeployedProfile(const std::u16string& name, IProfileProvider& provider);

private:
    RegistryPersistSettings store_;
    ReadLocation location_ = MachineOnly;
};
