/*
 * Passes each query defined here to the same query of the wrapped settings at the moment it is
 * asked, so nothing is cached and a changed answer there shows at the next call. The two fixed
 * answers are given inline in the class and never reach settings_. The pointer is used without a
 * null check, so it must point to live settings. A pure virtual query added to ISettings needs a
 * definition in this adapter too, or the class becomes abstract.
 */
#include "engine/settings/NoOXMLCroppingFlatteningAdapter.h"

bool NoOXMLCroppingFlatteningAdapter::allowResizing() const { return settings_->allowResizing(); }
int NoOXMLCroppingFlatteningAdapter::documentDotsPerInch() const { return settings_->documentDotsPerInch(); }
bool NoOXMLCroppingFlatteningAdapter::allowJPEGConversion() const { return settings_->allowJPEGConversion(); }
int NoOXMLCroppingFlatteningAdapter::minimumPixelCount() const { return settings_->minimumPixelCount(); }
int NoOXMLCroppingFlatteningAdapter::jpegFileQualityLevel() const { return settings_->jpegFileQualityLevel(); }
int NoOXMLCroppingFlatteningAdapter::jpegQualityLevel() const { return settings_->jpegQualityLevel(); }
double NoOXMLCroppingFlatteningAdapter::losslessRatioThreshold() const { return settings_->losslessRatioThreshold(); }
bool NoOXMLCroppingFlatteningAdapter::reservedFlag() const { return settings_->reservedFlag(); }
bool NoOXMLCroppingFlatteningAdapter::keepMetadata() const { return settings_->keepMetadata(); }
int NoOXMLCroppingFlatteningAdapter::screenHeight() const { return settings_->screenHeight(); }
int NoOXMLCroppingFlatteningAdapter::screenWidth() const { return settings_->screenWidth(); }
bool NoOXMLCroppingFlatteningAdapter::optimizeImagesOnSlideMasters() const {
    return settings_->optimizeImagesOnSlideMasters();
}
bool NoOXMLCroppingFlatteningAdapter::allowQuantization() const { return settings_->allowQuantization(); }
