/*
 * Answers the skip decision's questions about Office settings from one profile. The getters call
 * pictures or options, which pick the profile's record for the family of the detected type, and
 * return one field of it. The flatten answer bypasses the profile and comes from flatten_. Nothing
 * is cached here, so a getter looks its value up again on each call.
 */
#include "engine/skip/OfficeTagSettingsImpl.h"

#include <algorithm>

OfficeTagSettingsImpl::OfficeTagSettingsImpl(const IFlattenEO& flatten, std::shared_ptr<const ITRMSettingsProfile> profile)
    : flatten_(flatten), profile_(std::move(profile)) {}

// A null profile or a type without a case yields a default-constructed ImageSettings, so the
// getters need no check of their own.
ImageSettings OfficeTagSettingsImpl::pictures(DetectFileType::Type type) const {
    if (!profile_)
        return ImageSettings{};
    switch (type) {
    case DetectFileType::PowerPoint97:
    case DetectFileType::PowerPointOpenXML:
        return profile_->getPPTImageSettings();
    case DetectFileType::Word97:
    case DetectFileType::WordOpenXML:
        return profile_->getWordImageSettings();
    case DetectFileType::Excel97:
    case DetectFileType::ExcelOpenXML:
        return profile_->getExcelImageSettings();
    case DetectFileType::JPEG:
        return profile_->getJPEGImageSettings();
    case DetectFileType::PDF:
        return profile_->getPDFImageSettings();
    default:
        return ImageSettings{};
    }
}

OfficeImageOptions OfficeTagSettingsImpl::options(DetectFileType::Type type) const {
    if (!profile_)
        return OfficeImageOptions{};
    switch (type) {
    case DetectFileType::PowerPoint97:
    case DetectFileType::PowerPointOpenXML:
        return profile_->getPPTOfficeSettings();
    case DetectFileType::Word97:
    case DetectFileType::WordOpenXML:
        return profile_->getWordOfficeSettings();
    case DetectFileType::Excel97:
    case DetectFileType::ExcelOpenXML:
        return profile_->getExcelOfficeSettings();
    // JPEG and PDF have picture settings above but no Office options, so they land here too.
    default:
        return OfficeImageOptions{};
    }
}

bool OfficeTagSettingsImpl::deleteCroppedAreas(DetectFileType::Type type) const { return options(type).deleteCroppedAreas; }
bool OfficeTagSettingsImpl::allowJPEGConversion(DetectFileType::Type type) const { return pictures(type).allowJPEGConversion; }
bool OfficeTagSettingsImpl::allowResizing(DetectFileType::Type type) const { return pictures(type).allowResizing; }
bool OfficeTagSettingsImpl::flattenEmbeddedObjects(DetectFileType::Type) const { return flatten_.getFlattenEmbeddedObjects(); }

int OfficeTagSettingsImpl::documentDotsPerInch(DetectFileType::Type type) const {
    ImageSettings p = pictures(type);
    // The division drops the remainder: 1280 by 800 gives 1280 / 8 = 160, and 1023 by 767 gives
    // 127.
    return std::max(p.screenWidth, p.screenHeight) / 8;
}

int OfficeTagSettingsImpl::jpegQualityLevel(DetectFileType::Type type) const { return pictures(type).jpegQuality; }
int OfficeTagSettingsImpl::screenHeight(DetectFileType::Type type) const { return pictures(type).screenHeight; }
int OfficeTagSettingsImpl::screenWidth(DetectFileType::Type type) const { return pictures(type).screenWidth; }
