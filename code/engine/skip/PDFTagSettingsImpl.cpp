/*
 * Reads the PDF settings for the skip decision from the profile on each call; a null profile falls
 * back to default ImageSettings and to deleting private data.
 */
#include "engine/skip/PDFTagSettingsImpl.h"

#include <algorithm>

PDFTagSettingsImpl::PDFTagSettingsImpl(std::shared_ptr<const ITRMSettingsProfile> profile) : profile_(std::move(profile)) {}

ImageSettings PDFTagSettingsImpl::pictures() const { return profile_ ? profile_->getPDFImageSettings() : ImageSettings{}; }

bool PDFTagSettingsImpl::allowResizing() const { return pictures().allowResizing; }
bool PDFTagSettingsImpl::deletePrivateAppData() const { return profile_ ? profile_->getPDFDeletePrivateAppData() : true; }
int PDFTagSettingsImpl::jpegQualityLevel() const { return pictures().jpegQuality; }

int PDFTagSettingsImpl::pixelsPerInch() const {
    ImageSettings p = pictures();
    // 1920 by 1080 gives 1920 / 8 = 240.
    return std::max(p.screenWidth, p.screenHeight) / 8;
}
