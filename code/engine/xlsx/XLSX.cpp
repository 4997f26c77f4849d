/*
 * Loads an Excel package, decides which embedded objects may be flattened, and writes improved
 * pictures back. load() goes from the workbook to its sheets and from those to their drawings,
 * each step filling the lists that the next one reads. The overlap rule comes last because it
 * compares positions and stacking across everything collected. save() then works from the same
 * lists, putting pictures in first and the relationship changes they cause after them.
 */
#include "engine/xlsx/XLSX.h"

#include <set>

#include "engine/flatten/ObjectFlattening.h"
#include "engine/ooxml/PartNames.h"
#include "engine/ooxml/Units.h"
#include "engine/package/OptimizableImageFactory.h"
#include "engine/picture/IOptimizableImage.h"
#include "engine/xlsx/XLSXDrawing.h"
#include "engine/xlsx/XLSXWorkbook.h"
#include "engine/xlsx/XLSXWorksheet.h"
#include "engine/zip/ChilkatZip.h"

XLSX::XLSX(const std::u16string& sourcePath, const std::u16string& outputPath, std::int32_t packageKind,
           const SettingsMap& settingsMap, qvng::IProgress& progress, bool allowNewVersion)
    : OptimizableStreamImpl(sourcePath, outputPath, packageKind, settingsMap, progress, allowNewVersion) {}

XLSX::~XLSX() = default;

void XLSX::load() {
    ChilkatZip zip(sourcePath_);
    // The package is checked before any part of it is looked up.
    zip.requireSoundPackage(packageBudget());
    const std::u16string workbookName = officeDocumentPart(zip, u"workbook");

    std::vector<std::u16string> sheets;
    {
        XLSXWorkbook workbook(workbookName, zip);
        workbook.sheetParts(sheets);
    }

    OptimizableImageFactory ownFactory;
    ICreateOptimizableImage& factory = pictureFactory(ownFactory);
    for (const auto& sheet : sheets) {
        // An entry without a part name has nothing to load; applyOverlapRule passes over it as
        // well.
        if (sheet.empty()) continue;
        XLSXWorksheet worksheet(sheet, zip, settingsMap_, progress_);
        worksheet.process(*this, drawingPartNames_, nestedInfos_, objects_, secondObjects_, factory);
    }
    // Runs after all the sheets, since they supply the drawing names.
    for (const auto& drawingName : drawingPartNames_) {
        XLSXDrawing drawing(drawingName, settings_, progress_);
        drawing.collect(*this, zip, pictureUses_, nestedInfos_, objects_, secondObjects_, factory);
    }
    if (!objects_.empty()) setFlattening(flatteningDecision(*settings_, needsCroppingFlatteningOff()));
    applyOverlapRule(sheets);
}

// Marks objects that must not be flattened because of what lies beneath them. Suppose a nested
// document has z-order 1, object A at 2 overlaps it, and object B at 3 overlaps just A: the first
// pass marks A, and the second, reaching A, marks B. Only items of the same sheet are compared,
// and an equal z-order doesn't count as above.
void XLSX::applyOverlapRule(const std::vector<std::u16string>& sheetParts) {
    std::set<std::u16string> done;
    for (const auto& sheet : sheetParts) {
        // A part listed twice is handled once.
        if (sheet.empty() || !done.insert(sheet).second) continue;
        // Objects stacked above an embedded Office document stay objects.
        for (const auto& info : nestedInfos_) {
            if (info->sheetPartName != sheet) continue;
            for (auto& object : objects_)
                if (object.objectOwningPartName == sheet && object.zOrder > info->zOrder &&
                    rectanglesOverlap(object.bounds, info->bounds))
                    object.keepAsObject = true;
        }
    }
    // The second pass visits the same sheets again, so the set has to start empty.
    done.clear();
    for (const auto& sheet : sheetParts) {
        if (sheet.empty() || !done.insert(sheet).second) continue;
        // ... and so do the objects stacked above those, in turn.
        for (std::size_t a = 0; a < objects_.size(); ++a) {
            if (objects_[a].objectOwningPartName != sheet || !objects_[a].keepAsObject) continue;
            for (std::size_t b = 0; b < objects_.size(); ++b) {
                if (b == a || objects_[b].objectOwningPartName != sheet) continue;
                if (objects_[b].zOrder > objects_[a].zOrder && rectanglesOverlap(objects_[b].bounds, objects_[a].bounds))
                    objects_[b].keepAsObject = true;
            }
        }
    }
}

void XLSX::save() {
    saveThroughCopy([this](ZipCompression& zip, std::vector<RenameListEntry>& renames) {
        RelationshipUpdates updates;
        // Gives each drawing part one entry, empty for now, even if its name was collected more
        // than once.
        for (const auto& name : drawingPartNames_) {
            bool known = false;
            for (const auto& entry : updates) known = known || entry.first == name;
            if (!known) updates.push_back({name, {}});
        }
        writeBackImprovedUses(zip, updates, renames);
        for (auto& object : objects_) {
            if (pictureTypeOf(object.preview, zip) == 1) continue;
            // Previews of Acrobat documents stay as they were.
            if (object.acrobat && !flattening()) continue;
            // A preview is written back only when its picture was improved; otherwise the copied
            // package keeps the one it has.
            IOptimizableImage& picture = this->picture(object.preview.pictureIndex);
            if (!picture.isImproved()) continue;
            // Works on a copy, so the write-back can't alter the object's own record of its
            // preview.
            PictureUse preview = object.preview;
            writeBackPicture(zip, picture, preview, updates, renames);
        }
        // Applied once, after both kinds of picture have added their changes to the shared list.
        applyRelationshipUpdates(zip, updates);
    });
}

void registerWorkbookDriver() { registerPackageDriver<XLSX>(package_kind::kWorkbook); }
