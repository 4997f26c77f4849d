/*
 * Copies the settings of another profile into this one through the getters of the shared
 * interface, so the source may be of any class that implements it.
 */
#include "settings/profiles/TRMUserSettingsProfile.h"

// The version numbers are not taken over: the target keeps its own. A null source leaves the
// target as it was.
void TRMUserSettingsProfile::assignFrom(std::shared_ptr<ITRMSettingsProfile> source) {
    if (!source)
        return;
    // Copies first, so that assigning a profile to itself is harmless.
    const ImageSettings pdf = source->getPDFImageSettings();
    const ImageSettings ppt = source->getPPTImageSettings();
    const OfficeImageOptions pptOffice = source->getPPTOfficeSettings();
    const ImageSettings word = source->getWordImageSettings();
    const OfficeImageOptions wordOffice = source->getWordOfficeSettings();
    const ImageSettings excel = source->getExcelImageSettings();
    const OfficeImageOptions excelOffice = source->getExcelOfficeSettings();
    const ImageSettings jpeg = source->getJPEGImageSettings();
    // Writing starts only here, once the image and Office settings have been read.
    pdfImage_ = pdf;
    pdfDeletePrivateAppData_ = source->getPDFDeletePrivateAppData();
    pdfSubsetEmbeddedFonts_ = source->getPDFSubsetEmbeddedFonts();
    pptImage_ = ppt;
    pptOffice_ = pptOffice;
    pptOptimizeSlideMasters_ = source->getPPTOptimizeImagesOnSlideMasters();
    wordImage_ = word;
    wordOffice_ = wordOffice;
    excelImage_ = excel;
    excelOffice_ = excelOffice;
    jpegImage_ = jpeg;
    jpegRemoveEXIF_ = source->getJPEGRemoveEXIF();
}
