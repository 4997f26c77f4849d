#include "engine/pptx/PPTX.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/flatten/ObjectFlattening.h"
#include "engine/ooxml/PartNames.h"
#include "engine/ooxml/PresentationPart.h"
#include "engine/ooxml/XMLPart.h"
#include "engine/package/CommonUtilityXML.h"
#include "engine/package/OptimizableImageFactory.h"
#include "engine/picture/IOptimizableImage.h"
#include "engine/pptx/PPTXSlide.h"
#include "engine/pptx/SlideMasterPart.h"
#include "engine/settings/ISettings.h"
#include "engine/zip/ChilkatZip.h"

// What flattening needs of the parts that hold objects.
class PPTX::SaveHost : public IObjectFlatteningHost {
public:
    SaveHost(PPTX& pptx, ZipCompression& zip, std::vector<RenameListEntry>& renames)
        : pptx_(pptx), zip_(zip), renames_(renames) {}

    void writeBackPicture(IOptimizableImage& picture, PictureUse& use) override {
        pptx_.writeBackPicture(zip_, picture, use, renames_);
    }
    void replaceFrameWithPicture(const EmbeddedObjectRecord& record, const QVRectangle& crop) override {
        pptx_.handlerFor(record.objectOwningPartName, 0, 0)->replaceFrameWithPicture(zip_, record, crop);
    }
    void writePreviewCrop(const EmbeddedObjectRecord& record, const QVRectangle& crop) override {
        pptx_.handlerFor(record.objectOwningPartName, 0, 0)->writePreviewCrop(zip_, record, crop);
    }

private:
    PPTX& pptx_;
    ZipCompression& zip_;
    std::vector<RenameListEntry>& renames_;
};

PPTX::PPTX(const std::u16string& sourcePath, const std::u16string& outputPath, std::int32_t packageKind,
           const SettingsMap& settingsMap, qvng::IProgress& progress, bool allowNewVersion)
    : OptimizableStreamImpl(sourcePath, outputPath, packageKind, settingsMap, progress, allowNewVersion) {}

PPTX::~PPTX() = default;

std::unique_ptr<PPTXSlide> PPTX::handlerFor(const std::u16string& partName, double width, double height) {
    return std::make_unique<PPTXSlide>(partName, settings_, settingsMap_, progress_, width, height);
}

void PPTX::load() {
    ChilkatZip zip(sourcePath_);
    zip.requireSoundPackage(packageBudget());
    const std::u16string presentationName = officeDocumentPart(zip, u"presentation");

    std::vector<std::u16string> parts;
    std::vector<std::u16string> masters;
    {
        PresentationPart presentation(presentationName, zip);
        slideWidth_ = presentation.slideWidth();
        slideHeight_ = presentation.slideHeight();
        presentation.slides(parts);
        presentation.slideMasters(masters);
    }
    parts.insert(parts.end(), masters.begin(), masters.end());
    for (const auto& master : masters) {
        SlideMasterPart masterPart(master, zip);
        masterPart.appendLayouts(parts);
    }

    OptimizableImageFactory ownFactory;
    ICreateOptimizableImage& factory = pictureFactory(ownFactory);
    for (const auto& part : parts) {
        auto handler = handlerFor(part, slideWidth_, slideHeight_);
        handler->process(*this, zip, pictureUses_, nestedInfos_, objects_, secondObjects_, factory);
    }
    collectChartWorkbooks(zip, chartWorkbooks_);
    if (!objects_.empty()) setFlattening(flatteningDecision(*settings_, needsCroppingFlatteningOff()));
}

std::int32_t PPTX::dotsPerInch() {
    const double w = settings_->screenWidth();
    const double h = settings_->screenHeight();
    const double width = slideWidth_;
    const double height = slideHeight_;
    if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height) || !(h > 0))
        return settings_->documentDotsPerInch();
    const double d = width / height > w / h ? w / width : h / height;
    return CommonUtilityXML::roundHalfAwayFromZero(d);
}

void PPTX::renameMedia(ZipCompression& zip, IOptimizableImage& picture, PictureUse& use) {
    const MediaRename& rename = newMediaName(zip, use.mediaPartName, picture.getResultKind());
    use.newMediaPartName = rename.newPartName;
    XMLPart rels(relsPathOf(use.owningPartName), zip);
    rels.applyRelationshipUpdates({{use.relationshipId, rename.relationshipUpdate}});
}

void PPTX::writeBackPicture(ZipCompression& zip, IOptimizableImage& picture, PictureUse& use,
                            std::vector<RenameListEntry>& renames) {
    const bool kindChanged = picture.isKindChanged();
    if (kindChanged) renameMedia(zip, picture, use);
    for (const auto& entry : renames)
        if (entry.mediaPartName == use.mediaPartName) return;
    writeMediaPart(zip, picture, use, kindChanged, renames);
}

void PPTX::save() {
    saveThroughCopy([this](ZipCompression& zip, std::vector<RenameListEntry>& renames) {
        const bool mastersToo = settings_->optimizeImagesOnSlideMasters();
        std::set<std::int32_t> masterUses;
        if (!mastersToo) {
            for (std::size_t i = 0; i < pictureUses_.size(); ++i) {
                const std::u16string& owner = pictureUses_[i].owningPartName;
                if (owner.find(u"slideLayouts") == std::u16string::npos &&
                    owner.find(u"slideMasters") == std::u16string::npos)
                    continue;
                for (std::size_t j = 0; j < pictureUses_.size(); ++j)
                    if (pictureUses_[j].pictureIndex == pictureUses_[i].pictureIndex)
                        masterUses.insert(static_cast<std::int32_t>(j));
            }
        }
        std::set<std::int32_t> skip;
        buildSkipSet(skip);

        for (std::size_t j = 0; j < pictureUses_.size(); ++j) {
            const auto index = static_cast<std::int32_t>(j);
            if (masterUses.count(index) || skip.count(index)) continue;
            PictureUse& use = pictureUses_[j];
            IOptimizableImage& picture = this->picture(use.pictureIndex);
            if (!picture.isImproved()) continue;
            writeBackPicture(zip, picture, use, renames);
            if (picture.isCropChanged(use.placementIndex))
                handlerFor(use.owningPartName, 0, 0)->writeCrop(zip, use, picture.getCrop(use.placementIndex));
        }

        if (!objects_.empty()) {
            SaveHost host(*this, zip, renames);
            ObjectFlattener flattener(zip, *this, host);
            if (flattening()) {
                if (flattener.flatten(objects_)) hasFlattenedObjects_ = true;
            } else {
                flattener.writeBackPreviews(objects_);
            }
        }
        if (!chartWorkbooks_.empty() && settings_->flattenEmbeddedObjects()) removeChartWorkbooks(zip);
    });
}

void registerPresentationDriver() { registerPackageDriver<PPTX>(package_kind::kPresentation); }
