#include "engine/xlsx/XLSX.h"

#include <set>

#include "engine/flatten/ObjectFlattening.h"
#include "engine/ooxml/PartNames.h"
#include "engine/ooxml/Units.h"
#include "engine/ooxml/XMLPart.h"
#include "engine/package/CommonUtilityXML.h"
#include "engine/package/OptimizableImageFactory.h"
#include "engine/picture/IOptimizableImage.h"
#include "engine/streams/FileStreams.h"
#include "engine/streams/TempFile.h"
#include "engine/xlsx/XLSXDrawing.h"
#include "engine/xlsx/XLSXWorkbook.h"
#include "engine/xlsx/XLSXWorksheet.h"
#include "engine/zip/ChilkatZip.h"

namespace {

void copyFile(const std::u16string& from, const std::u16string& to) {
    FileInputStream in(from);
    FileOutputStream out(to);
    std::vector<unsigned char> buffer(1 << 16);
    for (;;) {
        std::uint32_t n = in.read(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
        if (n == 0) break;
        out.write(buffer.data(), n);
    }
    out.close();
    in.close();
}

} // namespace

XLSX::XLSX(const std::u16string& sourcePath, const std::u16string& outputPath, std::int32_t packageKind,
           const SettingsMap& settingsMap, qvng::IProgress& progress, bool allowNewVersion)
    : OptimizableStreamImpl(sourcePath, outputPath, settingsForKind(settingsMap, packageKind), progress,
                            allowNewVersion),
      settingsMap_(&settingsMap) {}

XLSX::~XLSX() = default;

void XLSX::load() {
    ChilkatZip zip(sourcePath_);
    std::u16string workbookName;
    {
        XMLPart root(relsPathOf(u""), zip);
        workbookName = root.officeDocumentTarget();
    }
    if (workbookName.empty())
        throw ZipException(new StringErrorDetail(u"The package names no workbook part: " + sourcePath_));

    std::vector<std::u16string> sheets;
    {
        XLSXWorkbook workbook(workbookName, zip);
        workbook.sheetParts(sheets);
    }

    OptimizableImageFactory ownFactory;
    ICreateOptimizableImage& factory = pictureFactory_ ? *pictureFactory_ : ownFactory;
    for (const auto& sheet : sheets) {
        if (sheet.empty()) continue;
        XLSXWorksheet worksheet(sheet, zip, settingsMap_, progress_);
        worksheet.process(*this, drawingPartNames_, nestedInfos_, objects_, secondObjects_, factory);
    }
    for (const auto& drawingName : drawingPartNames_) {
        XLSXDrawing drawing(drawingName, settings_, progress_);
        drawing.collect(*this, zip, pictureUses_, nestedInfos_, objects_, secondObjects_, factory);
    }
    if (!objects_.empty()) setFlattening(flatteningDecision(*settings_, needsCroppingFlatteningOff()));
    applyOverlapRule(sheets);
}

void XLSX::applyOverlapRule(const std::vector<std::u16string>& sheetParts) {
    std::set<std::u16string> done;
    for (const auto& sheet : sheetParts) {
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

void XLSX::addRelationshipUpdate(RelationshipUpdates& updates, const PictureUse& use, const MediaRename& rename) {
    auto owner = updates.begin();
    while (owner != updates.end() && owner->first != use.owningPartName) ++owner;
    if (owner == updates.end()) owner = updates.insert(updates.end(), {use.owningPartName, {}});
    std::pair<std::u16string, std::u16string> pair{use.relationshipId, rename.relationshipUpdate};
    for (const auto& existing : owner->second)
        if (existing == pair) return;
    owner->second.push_back(std::move(pair));
}

void XLSX::writeBackPicture(ZipCompression& zip, IOptimizableImage& picture, PictureUse& use,
                            RelationshipUpdates& updates, std::vector<RenameListEntry>& renames) {
    // A media part is written once, by its first improved use. A later use (a different picture
    // over the same part, as an object preview can be) follows what was written: it must not point
    // at a new name that no entry has.
    for (const auto& entry : renames) {
        if (entry.mediaPartName != use.mediaPartName) continue;
        if (entry.nameChanged) {
            const MediaRename& rename = newMediaName(zip, use.mediaPartName, picture.getResultKind());
            use.newMediaPartName = rename.newPartName;
            addRelationshipUpdate(updates, use, rename);
        }
        return;
    }
    const bool kindChanged = picture.isKindChanged();
    if (kindChanged) {
        // Every use re-points its own relationship; the new name is chosen once per media part.
        const MediaRename& rename = newMediaName(zip, use.mediaPartName, picture.getResultKind());
        use.newMediaPartName = rename.newPartName;
        addRelationshipUpdate(updates, use, rename);
    }
    storePicture(zip, picture, use.mediaPartName);
    RenameListEntry entry{use.mediaPartName, extensionOf(use.mediaPartName), false};
    if (kindChanged) {
        movePart(zip, {use.mediaPartName, use.newMediaPartName});
        entry.extension = extensionForPictureType(picture.getResultKind());
        entry.nameChanged = true;
    }
    renames.push_back(std::move(entry));
}

void XLSX::save() {
    TempFile copy;
    copyFile(sourcePath_, copy.getPath());
    {
        ChilkatZip zip(copy.getPath());
        listMediaEntries(zip);
        hasEmbeddedObjects_ = embeddedObjectsRemain();

        RelationshipUpdates updates;
        for (const auto& name : drawingPartNames_) {
            bool known = false;
            for (const auto& entry : updates) known = known || entry.first == name;
            if (!known) updates.push_back({name, {}});
        }
        std::vector<RenameListEntry> renames;
        std::set<std::int32_t> skip;
        buildSkipSet(skip);

        for (std::size_t i = 0; i < pictureUses_.size(); ++i) {
            if (skip.count(static_cast<std::int32_t>(i))) continue;
            PictureUse& use = pictureUses_[i];
            IOptimizableImage& picture = this->picture(use.pictureIndex);
            if (picture.isImproved()) writeBackPicture(zip, picture, use, updates, renames);
        }
        for (auto& object : objects_) {
            if (pictureTypeOf(object.preview, zip) == 1) continue;
            // Previews of Acrobat documents stay as they were.
            if (object.acrobat && !flattening()) continue;
            IOptimizableImage& picture = this->picture(object.preview.pictureIndex);
            if (!picture.isImproved()) continue;
            PictureUse preview = object.preview;
            writeBackPicture(zip, picture, preview, updates, renames);
        }
        for (const auto& [owner, pairs] : updates) {
            if (pairs.empty()) continue;
            XMLPart rels(relsPathOf(owner), zip);
            rels.applyRelationshipUpdates(pairs);
        }
        addContentTypesForRenames(zip, renames);
        for (const auto& info : nestedInfos_) CommonUtilityXML::storeNestedPackage(zip, *info);
        zip.commit(true);
    }
    {
        ChilkatZip zip(copy.getPath());
        zip.open();
        updateRelationshipTargets(zip);
        zip.commit(true);
    }
    copyFile(copy.getPath(), outputPath_);
}

void registerWorkbookDriver() {
    registerPackageBuilder(package_kind::kWorkbook,
                           [](const std::u16string& source, const std::u16string& output, std::int32_t kind,
                              const SettingsMap& map, qvng::IProgress& progress, bool allowNewVersion) {
                               return std::unique_ptr<IOptimizableStream>(
                                   new XLSX(source, output, kind, map, progress, allowNewVersion));
                           });
}
