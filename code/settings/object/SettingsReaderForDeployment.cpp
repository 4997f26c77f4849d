/*
 * Lays the picture settings deployed on the machine over a fresh user profile and saves the result
 * under a given name. The constructor opens the store for one settings type; each read method
 * forwards to that store and reports whether it found a value. createDeployedProfile edits copies
 * of the profile's settings groups and notes whether any value turned up. Only then does it put
 * the copies back and hand the profile to the provider. A setting that was not deployed keeps the
 * default of the fresh profile.
 */
#include "settings/object/SettingsReaderForDeployment.h"

#include "engine/errors/Exception.h"
#include "settings/profiles/TRMUserSettingsProfile.h"

SettingsReaderForDeployment::SettingsReaderForDeployment(SettingsType type) { store_.openForRead(type); }

// location_ is MachineOnly, so the store is asked for the machine's value alone. The result says
// whether v was filled; createDeployedProfile uses v only after true.
bool SettingsReaderForDeployment::readEnableCropping(bool& v) { return store_.readEnableCropping(v, location_); }
// This forward and the next two hand the store no location, so location_ has no effect on them.
bool SettingsReaderForDeployment::readEnableJPEGOffice(bool& v) { return store_.readEnableJPEGOffice(v); }
bool SettingsReaderForDeployment::readEnableJPEGPDF(bool& v) { return store_.readEnableJPEGPDF(v); }
bool SettingsReaderForDeployment::readEnableQuantizationOffice(bool& v) { return store_.readEnableQuantizationOffice(v); }
bool SettingsReaderForDeployment::readEnableResizingJPEG(bool& v) { return store_.readEnableResizingJPEG(v, location_); }
bool SettingsReaderForDeployment::readEnableResizingOffice(bool& v) { return store_.readEnableResizingOffice(v, location_); }
bool SettingsReaderForDeployment::readEnableResizingPDF(bool& v) { return store_.readEnableResizingPDF(v, location_); }
bool SettingsReaderForDeployment::readJPEGQualityJPEG(std::int32_t& v) { return store_.readJPEGQualityJPEG(v, location_); }
bool SettingsReaderForDeployment::readJPEGQualityOffice(std::int32_t& v) { return store_.readJPEGQualityOffice(v, location_); }
bool SettingsReaderForDeployment::readJPEGQualityPDF(std::int32_t& v) { return store_.readJPEGQualityPDF(v, location_); }
bool SettingsReaderForDeployment::readScreenWidthJPEG(std::int32_t& v) { return store_.readScreenWidthJPEG(v, location_); }
bool SettingsReaderForDeployment::readScreenWidthOffice(std::int32_t& v) { return store_.readScreenWidthOffice(v, location_); }
bool SettingsReaderForDeployment::readScreenWidthPDF(std::int32_t& v) { return store_.readScreenWidthPDF(v, location_); }
bool SettingsReaderForDeployment::readScreenHeightJPEG(std::int32_t& v) { return store_.readScreenHeightJPEG(v, location_); }
bool SettingsReaderForDeployment::readScreenHeightOffice(std::int32_t& v) { return store_.readScreenHeightOffice(v, location_); }
bool SettingsReaderForDeployment::readScreenHeightPDF(std::int32_t& v) { return store_.readScreenHeightPDF(v, location_); }
bool SettingsReaderForDeployment::readDeletePieceInfoMode(bool& v) { return store_.readDeletePieceInfoMode(v, location_); }
bool SettingsReaderForDeployment::readSubsetEmbeddedFonts(bool& v) { return store_.readSubsetEmbeddedFonts(v, location_); }
bool SettingsReaderForDeployment::readFlattenMode(bool& v) { return store_.readFlattenMode(v, location_); }
bool SettingsReaderForDeployment::readPreserveJPEGMetadataJPEGs(bool& v) { return store_.readPreserveJPEGMetadataJPEGs(v, location_); }

bool SettingsReaderForDeployment::createDeployedProfile(const std::u16string& name, IProfileProvider& provider) {
    auto profile = std::make_shared<TRMUserSettingsProfile>();
    // These are copies, so changes to them reach the profile only through the setters at the end
    // of the method.
    ImageSettings pdf = profile->getPDFImageSettings();
    ImageSettings ppt = profile->getPPTImageSettings();
    ImageSettings word = profile->getWordImageSettings();
    ImageSettings excel = profile->getExcelImageSettings();
    ImageSettings jpeg = profile->getJPEGImageSettings();
    OfficeImageOptions pptOptions = profile->getPPTOfficeSettings();
    OfficeImageOptions wordOptions = profile->getWordOfficeSettings();
    OfficeImageOptions excelOptions = profile->getExcelOfficeSettings();
    // The deployed Office values exist once for all three families; these arrays let one value be
    // written to each local copy.
    ImageSettings* const office[] = {&ppt, &word, &excel};
    OfficeImageOptions* const officeOptions[] = {&pptOptions, &wordOptions, &excelOptions};

    // Set by a value's presence, not by its difference from the default: deploying a value equal
    // to the default still creates a profile.
    bool found = false;
    // flag and number are reused by the reads below. Each is used only inside the branch of a
    // successful read, so a value left from an earlier read is never applied.
    bool flag = false;
    std::int32_t number = 0;
    // A size counts only as a pair: width found, then height found.
    auto readSize = [&](auto readWidth, auto readHeight, std::initializer_list<ImageSettings*> targets) {
        std::int32_t width = 0, height = 0;
        // The height is not even read when the width is missing. A width of 1920 without a height
        // leaves the targets and found as they were.
        if ((this->*readWidth)(width) && (this->*readHeight)(height)) {
            for (ImageSettings* s : targets) {
                s->screenWidth = width;
                s->screenHeight = height;
            }
            found = true;
        }
    };

    if (readEnableResizingPDF(flag)) {
        pdf.allowResizing = flag;
        found = true;
    }
    if (readJPEGQualityPDF(number)) {
        // Goes through the setter instead of the field; the tests expect a deployed 0 to end up as
        // level 1 and 15 as level 9.
        pdf.setJPEGQualityLevel(number);
        found = true;
    }
    readSize(&SettingsReaderForDeployment::readScreenWidthPDF, &SettingsReaderForDeployment::readScreenHeightPDF, {&pdf});
    if (readDeletePieceInfoMode(flag)) {
        // Stored in the profile itself, not in one of the copies, so it needs no write-back below.
        profile->setPDFDeletePrivateAppData(flag);
        found = true;
    }
    if (readSubsetEmbeddedFonts(flag)) {
        profile->setPDFSubsetEmbeddedFonts(flag);
        found = true;
    }
    if (readJPEGQualityOffice(number)) {
        for (ImageSettings* s : office)
            s->setJPEGQualityLevel(number);
        found = true;
    }
    readSize(&SettingsReaderForDeployment::readScreenWidthOffice, &SettingsReaderForDeployment::readScreenHeightOffice,
             {&ppt, &word, &excel});
    if (readEnableCropping(flag)) {
        for (OfficeImageOptions* o : officeOptions)
            o->deleteCroppedAreas = flag;
        found = true;
    }
    if (readFlattenMode(flag)) {
        for (OfficeImageOptions* o : officeOptions)
            o->flattenEmbeddedObjects = flag;
        found = true;
    }
    if (readEnableResizingJPEG(flag)) {
        jpeg.allowResizing = flag;
        found = true;
    }
    if (readEnableResizingOffice(flag)) {
        for (ImageSettings* s : office)
            s->allowResizing = flag;
        found = true;
    }
    if (readJPEGQualityJPEG(number)) {
        jpeg.setJPEGQualityLevel(number);
        found = true;
    }
    readSize(&SettingsReaderForDeployment::readScreenWidthJPEG, &SettingsReaderForDeployment::readScreenHeightJPEG, {&jpeg});
    if (readPreserveJPEGMetadataJPEGs(flag)) {
        // The deployed value says keep, the profile says remove, hence the negation: a deployed 0
        // turns removal on.
        profile->setJPEGRemoveEXIF(!flag);
        found = true;
    }
    if (readEnableJPEGOffice(flag)) {
        for (ImageSettings* s : office)
            s->allowJPEGConversion = flag;
        found = true;
    }
    if (readEnableJPEGPDF(flag)) {
        pdf.allowJPEGConversion = flag;
        found = true;
    }
    if (readEnableQuantizationOffice(flag)) {
        for (OfficeImageOptions* o : officeOptions)
            o->allowQuantization = flag;
        found = true;
    }
    // Leaves before the provider is touched, so a machine without deployed picture values gets no
    // profile.
    if (!found)
        return false;

    // Without these setters the profile would be saved with its defaults for everything held in
    // the copies.
    profile->setPDFImageSettings(pdf);
    profile->setPPTImageSettings(ppt);
    profile->setWordImageSettings(word);
    profile->setExcelImageSettings(excel);
    profile->setPPTOfficeSettings(pptOptions);
    profile->setWordOfficeSettings(wordOptions);
    profile->setExcelOfficeSettings(excelOptions);
    profile->setJPEGImageSettings(jpeg);
    // Only an IOException becomes false; any other exception reaches the caller.
    try {
        provider.saveProfile(name, profile);
    } catch (const IOException&) {
        return false;  // no file: the settings must not name a profile that does not exist
    }
    return true;
}
