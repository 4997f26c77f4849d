/*
 * Streams one sheet to find its drawing ids and OLE elements, resolves them through the sheet's
 * relationships part and hands embedded documents and preview pictures to the owning package.
 * process runs the scan once and then leads into scanObjects, which sorts each element into a
 * nested package or an object record; registerPreview ties a record to a picture. The
 * relationships part and the VML drawing are looked up on demand and kept for the life of the
 * handler. The helpers reach the package and factory through members that process sets, so they
 * may run only after it has set them.
 */
#include "engine/xlsx/XLSXWorksheet.h"

#include "engine/ooxml/PartNames.h"
#include "engine/ooxml/XMLPart.h"
#include "engine/package/PictureUse.h"
#include "engine/picture/ICreateOptimizableImage.h"
#include "engine/streams/TempFile.h"
#include "engine/vml/VMLDrawingPart.h"
#include "engine/zip/ZipCompression.h"

XLSXWorksheet::XLSXWorksheet(std::u16string partName, ZipCompression& zip, const SettingsMap* settingsMap,
                             qvng::IProgress* progress)
    : partName_(std::move(partName)), zip_(zip), settingsMap_(settingsMap), progress_(progress) {}

XLSXWorksheet::~XLSXWorksheet() = default;

void XLSXWorksheet::process(IOptimizableStream& owner, std::vector<std::u16string>& drawingPartNames,
                            std::vector<std::shared_ptr<NestedInfo>>& nestedInfos,
                            std::vector<EmbeddedObjectRecord>& objects, std::vector<EmbeddedObjectRecord>&,
                            ICreateOptimizableImage& factory) {
    // Set on each call, before scanObjects and registerPreview use them.
    owner_ = &owner;
    factory_ = &factory;
    if (!scanned_) {
        WorksheetScan scan;
        {
            // The extracted copy is needed only during the scan; the block ends its life before
            // any object is handled, and the scan result is kept outside.
            TempFile sheet;
            zip_.open();
            zip_.extractEntry(partName_, sheet);
            zip_.endRead();
            scan = scanWorksheet(sheet.getPath());
        }
        drawingIds_ = std::move(scan.drawingIds);
        if (!drawingIds_.empty()) {
            if (XMLPart* rels = relationships()) rels->targetsForIds(drawingIds_, drawingParts_);
        }
        // Set before the objects are handled: if scanObjects throws, a later call does not scan
        // again and so cannot append the same records twice.
        scanned_ = true;
        scanObjects(scan.oleObjects, nestedInfos, objects);
    }
    for (const auto& name : drawingParts_)
        if (!name.empty()) drawingPartNames.push_back(name);
}

XMLPart* XLSXWorksheet::relationships() {
    if (!relsLooked_) {
        const std::u16string relsName = relsPathOf(partName_);
        zip_.open();
        if (zip_.exists(relsName)) rels_ = std::make_unique<XMLPart>(relsName, zip_);
        // Remembers a negative answer too, so a sheet without relationships is looked up in the
        // zip only once.
        relsLooked_ = true;
    }
    return rels_.get();
}

std::u16string XLSXWorksheet::targetForId(const std::u16string& id) {
    XMLPart* rels = relationships();
    return rels ? rels->targetForId(id) : std::u16string();
}

const std::u16string& XLSXWorksheet::vmlPartName() {
    if (!vmlLooked_) {
        if (XMLPart* rels = relationships()) vmlPartName_ = rels->vmlDrawingTarget();
        // A relationship to a drawing that is missing places no object.
        zip_.open();
        if (!vmlPartName_.empty() && !zip_.exists(vmlPartName_)) vmlPartName_.clear();
        vmlLooked_ = true;
    }
    return vmlPartName_;
}

// Call only when vmlPartName() is not empty, as both callers check. The member is set after the
// load, so a load that throws leaves it null and the next call tries again.
VMLDrawingPart& XLSXWorksheet::vmlDrawing() {
    if (!vml_) {
        auto part = std::make_unique<VMLDrawingPart>();
        part->load(zip_, vmlPartName());
        vml_ = std::move(part);
    }
    return *vml_;
}

void XLSXWorksheet::scanObjects(const std::vector<SheetOleObject>& elements,
                                std::vector<std::shared_ptr<NestedInfo>>& nestedInfos,
                                std::vector<EmbeddedObjectRecord>& objects) {
    const auto count = static_cast<std::int32_t>(elements.size());
    // The index runs over skipped elements too, because it becomes the stacking order: a Choice
    // and Fallback pair at 0 and 1 followed by a plain object at 2 gives records with orders 1 and
    // 2.
    for (std::int32_t i = 0; i < count; ++i) {
        const SheetOleObject& element = elements[static_cast<std::size_t>(i)];
        // Markup compatibility writes an object twice; the fallback copy is the one recorded, the
        // other still counts for the stacking order.
        if (element.parentLocalName != u"oleObjects" && element.parentLocalName != u"Fallback") continue;
        if (element.relationshipId.empty()) continue;
        const std::u16string target = targetForId(element.relationshipId);
        if (target.empty()) continue;

        EmbeddedObjectRecord record;
        record.zOrder = i;
        record.objectOwningPartName = partName_;
        record.objectRelationshipId = element.relationshipId;
        // Builds the id the VML shape carries, by which readObjectShape can find it: shape id 1025
        // becomes _x0000_s1025.
        record.shapeId = u"_x0000_s" + element.shapeId;

        if (officeKindForExtension(target) != 0) {
            // An embedded Office document. Its bounds come from its VML shape; a sheet without a
            // VML drawing leaves them empty rather than failing the workbook. One whose part is
            // missing is skipped, as in presentations.
            zip_.open();
            if (!zip_.exists(target)) continue;
            auto info = std::make_shared<NestedInfo>();
            info->partName = target;
            info->sourceFile = std::make_shared<TempFile>();
            info->outputFile = std::make_shared<TempFile>();
            info->zOrder = i;
            info->sheetPartName = partName_;
            if (!vmlPartName().empty()) {
                record.vmlPartName = vmlPartName();
                vmlDrawing().readObjectShape(record, true);
                info->bounds = record.bounds;
            }
            // Reading the VML drawing may have used the zip since the check above, so it is opened
            // again before the extraction.
            zip_.open();
            zip_.extractEntry(target, *info->sourceFile);
            zip_.endRead();
            // Must come before the move below, which empties info. The record is not stored on
            // this path; only its bounds live on, copied into info.
            owner_->addEmbeddedPackage(*info, target, *progress_, *settingsMap_);
            nestedInfos.push_back(std::move(info));
            continue;
        }

        if (vmlPartName().empty()) continue;
        record.objectTarget = target;
        record.vmlPartName = vmlPartName();
        vmlDrawing().readObjectShape(record, true);
        record.preview.owningPartName = record.vmlPartName;
        // A preview that names a part the package lacks drops the whole object, not just its
        // picture.
        if (!record.preview.mediaPartName.empty()) {
            zip_.open();
            if (!zip_.exists(record.preview.mediaPartName)) continue;
        }
        // Runs before the push, so the search for a shared picture sees earlier objects only.
        registerPreview(record, objects);

        // The first match wins: an Acrobat object with the icon aspect is marked as an icon and
        // not as acrobat. The last test looks for a substring, so a versioned id such as
        // AcroExch.Document.11 matches too.
        if (element.dvAspect == u"DVASPECT_ICON") {
            record.shownAsIcon = true;
        } else if (element.progId == u"Package2") {
            record.shownAsIcon = true;
        } else if (element.progId == u"Acrobat Document" ||
                   element.progId.find(u"AcroExch.Document") != std::u16string::npos) {
            record.acrobat = true;
        }
        objects.push_back(std::move(record));
    }
}

void XLSXWorksheet::registerPreview(EmbeddedObjectRecord& record, std::vector<EmbeddedObjectRecord>& objects) {
    PictureUse& preview = record.preview;
    // Type 1 gets neither a picture nor a placement, yet scanObjects still records the object.
    if (pictureTypeOf(preview, zip_) == 1) return;
    const EmbeddedObjectRecord* earlier = nullptr;
    // Two objects with the same preview part share one picture. Type 1 records are passed over
    // because they have no picture index to share.
    for (const auto& other : objects)
        if (other.preview.pictureType != 1 && other.preview.mediaPartName == preview.mediaPartName) {
            earlier = &other;
            break;
        }
    if (earlier) {
        preview.pictureIndex = earlier->preview.pictureIndex;
    } else {
        auto source = std::make_shared<TempFile>();
        zip_.open();
        zip_.extractEntry(preview.mediaPartName, *source);
        zip_.endRead();
        std::unique_ptr<IOptimizableImage> picture(factory_->create(preview.pictureType, source, false));
        preview.pictureIndex = owner_->addPicture(std::move(picture));
    }
    // Added for shared pictures as well, so a picture shown by two objects holds two placements,
    // each with its own crop and bounds.
    preview.placementIndex = owner_->picture(preview.pictureIndex).addPlacement(record.previewCrop, record.bounds);
}
