/*
 * Collects the pictures and embedded objects of a presentation and later writes the changed ones
 * back. Loading gathers part names, then has one handler per part append to the shared lists of
 * uses, nested packages and objects. Saving works from those lists, so it depends on a completed
 * load, and refers to uses by their index in pictureUses_. Relationship changes are gathered
 * during the save and applied as its last step.
 */
#include "engine/pptx/PPTX.h"

#include <algorithm>
#include <cmath>
#include <map>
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
    // Keeps references only, so the zip, the updates and the rename list must outlive the host;
    // save creates it inside the callback that owns them.
    SaveHost(PPTX& pptx, ZipCompression& zip, RelationshipUpdates& updates, std::vector<RenameListEntry>& renames)
        : pptx_(pptx), zip_(zip), updates_(updates), renames_(renames) {}

    void writeBackPicture(IOptimizableImage& picture, PictureUse& use) override {
        // Shares the updates and renames of the surrounding save, so pictures written during
        // flattening join the same final relationship pass.
        pptx_.writeBackPicture(zip_, picture, use, updates_, renames_);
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
    RelationshipUpdates& updates_;
    std::vector<RenameListEntry>& renames_;
};

PPTX::PPTX(const std::u16string& sourcePath, const std::u16string& outputPath, std::int32_t packageKind,
           const SettingsMap& settingsMap, qvng::IProgress& progress, bool allowNewVersion)
    : OptimizableStreamImpl(sourcePath, outputPath, packageKind, settingsMap, progress, allowNewVersion) {}

PPTX::~PPTX() = default;

// Builds a new handler on each call and caches none. Loading passes the real slide size; the
// saving calls pass 0 for both.
std::unique_ptr<PPTXSlide> PPTX::handlerFor(const std::u16string& partName, double width, double height) {
    return std::make_unique<PPTXSlide>(partName, settings_, settingsMap_, progress_, width, height);
}

void PPTX::load() {
    ChilkatZip zip(sourcePath_);
    // Checked before any part is read, so a package that fails here never reaches the XML parsing
    // below.
    zip.requireSoundPackage(packageBudget());
    const std::u16string presentationName = officeDocumentPart(zip, u"presentation");

    std::vector<std::u16string> parts;
    // The block ends the presentation part's life once its size and part names are copied out,
    // before the other parts are opened.
    std::vector<std::u16string> masters;
    {
        PresentationPart presentation(presentationName, zip);
        slideWidth_ = presentation.slideWidth();
        slideHeight_ = presentation.slideHeight();
        presentation.slides(parts);
        presentation.slideMasters(masters);
    }
    // The order becomes slides, masters, then layouts. The masters stay in their own list as well,
    // because the loop below grows parts while it runs.
    parts.insert(parts.end(), masters.begin(), masters.end());
    for (const auto& master : masters) {
        SlideMasterPart masterPart(master, zip);
        masterPart.appendLayouts(parts);
    }

    // Declared outside the loop because the chosen factory may be this very object, and it must
    // live until the last part is processed.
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
    // Written as !(x > 0) so that NaN is caught too, and so that no division below has a zero
    // divisor.
    if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height) || !(h > 0))
        return settings_->documentDotsPerInch();
    const double d = width / height > w / h ? w / width : h / height;
    return CommonUtilityXML::roundHalfAwayFromZero(d);
}

// Works in two passes, because a picture shown on a master may also be used on a slide. If uses 0
// and 1 show picture 5, use 1 on a layout, and use 2 shows picture 7 on a slide, the result is {0,
// 1}. The set holds indexes into pictureUses_, not picture indexes, and is empty when master
// pictures are to be optimized.
std::set<std::int32_t> PPTX::masterUses() const {
    std::set<std::int32_t> uses;
    if (settings_->optimizeImagesOnSlideMasters()) return uses;
    std::set<std::int32_t> pictures;
    for (const PictureUse& use : pictureUses_)
        if (use.owningPartName.find(u"slideLayouts") != std::u16string::npos ||
            use.owningPartName.find(u"slideMasters") != std::u16string::npos)
            pictures.insert(use.pictureIndex);
    for (std::size_t j = 0; j < pictureUses_.size(); ++j)
        if (pictures.count(pictureUses_[j].pictureIndex)) uses.insert(static_cast<std::int32_t>(j));
    return uses;
}

// Grouping by part lets a single handler call store all crops of that part. A part without a
// changed crop gets no entry and is not touched.
void PPTX::writeCrops(ZipCompression& zip, const std::vector<std::size_t>& written) {
    std::map<std::u16string, std::vector<std::pair<PictureUse, QVRectangle>>> byPart;
    for (const std::size_t i : written) {
        const PictureUse& use = pictureUses_[i];
        IOptimizableImage& picture = this->picture(use.pictureIndex);
        if (picture.isCropChanged(use.placementIndex))
            byPart[use.owningPartName].emplace_back(use, picture.getCrop(use.placementIndex));
    }
    for (const auto& [part, crops] : byPart) handlerFor(part, 0, 0)->writeCrops(zip, crops);
}

void PPTX::save() {
    saveThroughCopy([this](ZipCompression& zip, std::vector<RenameListEntry>& renames) {
        RelationshipUpdates updates;
        // The picture pass returns the indexes of the uses it wrote, and only those are considered
        // for new crops.
        writeCrops(zip, writeBackImprovedUses(zip, updates, renames, masterUses()));
        if (!objects_.empty()) {
            SaveHost host(*this, zip, updates, renames);
            ObjectFlattener flattener(zip, *this, host);
            if (flattening()) {
                // The flag is raised only when the flattener reports a result; otherwise it keeps
                // its value.
                if (flattener.flatten(objects_)) hasFlattenedObjects_ = true;
            } else {
                flattener.writeBackPreviews(objects_);
            }
        }
        // Depends on the setting itself, not on the flattening decision, which load makes only
        // when there are objects; a presentation with charts alone still gets here.
        if (!chartWorkbooks_.empty() && settings_->flattenEmbeddedObjects()) removeChartWorkbooks(zip);
        // Must stay last: the picture pass and the flattener's host both add to updates, and an
        // entry added after this call would be lost.
        applyRelationshipUpdates(zip, updates);
    });
}

void registerPresentationDriver() { registerPackageDriver<PPTX>(package_kind::kPresentation); }
