/*
 * Supplies the starting values of a profile and compares two profiles value by value through their
 * getters.
 */
#include "settings/profiles/TRMSettingsProfileBase.h"

// Picture and Office settings that are not mentioned here start with the defaults of their own
// types.
TRMSettingsProfileBase::TRMSettingsProfileBase()
    : verMajor_(2), verMinor_(0), pdfDeletePrivateAppData_(true), pdfSubsetEmbeddedFonts_(true),
      pptOptimizeSlideMasters_(true), jpegRemoveEXIF_(false) {
    // JPEG pictures are the only family that is not re-sampled unless asked.
    jpegImage_.allowResizing = false;
}

// The version is left out, so a 0.0 and a 2.0 profile with the same values are equal. A value
// added to the profile must be added here as well, or a change to it goes unnoticed.
bool TRMSettingsProfileBase::equals(const ITRMSettingsProfile& other) const {
    return getPDFImageSettings() == other.getPDFImageSettings() &&
           getPDFDeletePrivateAppData() == other.getPDFDeletePrivateAppData() &&
           getPDFSubsetEmbeddedFonts() == other.getPDFSubsetEmbeddedFonts() &&
           getPPTImageSettings() == other.getPPTImageSettings() &&
           getPPTOfficeSettings() == other.getPPTOfficeSettings() &&
           getPPTOptimizeImagesOnSlideMasters() == other.getPPTOptimizeImagesOnSlideMasters() &&
           getWordImageSettings() == other.getWordImageSettings() &&
           getWordOfficeSettings() == other.getWordOfficeSettings() &&
           getExcelImageSettings() == other.getExcelImageSettings() &&
           getExcelOfficeSettings() == other.getExcelOfficeSettings() &&
           getJPEGImageSettings() == other.getJPEGImageSettings() &&
           getJPEGRemoveEXIF() == other.getJPEGRemoveEXIF();
}
