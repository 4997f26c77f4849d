#include "engine/docx/DOCX.h"

#include <set>

#include "engine/docx/DOCXDocument.h"
#include "engine/docx/DOCXFooter.h"
#include "engine/docx/DOCXHeader.h"
#include "engine/flatten/ObjectFlattening.h"
#include "engine/ooxml/PartNames.h"
#include "engine/ooxml/XMLPart.h"
#include "engine/package/OptimizableImageFactory.h"
#include "engine/picture/IOptimizableImage.h"
#include "engine/settings/ISettings.h"
#include "engine/streams/FileStreams.h"
#include "engine/streams/TempFile.h"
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

DOCX::DOCX(const std::u16string& sourcePath, const std::u16string& outputPath, std::int32_t packageKind,
           const SettingsMap& settingsMap, qvng::IProgress& progress, bool allowNewVersion)
    : OptimizableStreamImpl(sourcePath, outputPath, settingsForKind(settingsMap, packageKind), progress,
                            allowNewVersion),
      settingsMap_(&settingsMap) {}

DOCX::~DOCX() = default;

void DOCX::load() {
    ChilkatZip zip(sourcePath_);
    std::u16string documentName;
    {
        XMLPart root(relsPathOf(u""), zip);
        documentName = root.officeDocumentTarget();
    }
    if (documentName.empty())
        throw ZipException(new StringErrorDetail(u"The package names no document part: " + sourcePath_));

    OptimizableImageFactory ownFactory;
    ICreateOptimizableImage& factory = pictureFactory_ ? *pictureFactory_ : ownFactory;
    DOCXDocument document(documentName, settings_, settingsMap_, progress_);
    // A document without relationships has no headers or footers (and shows no pictures).
    const std::u16string relsName = relsPathOf(documentName);
    zip.open();
    if (zip.exists(relsName)) {
        XMLPart rels(relsName, zip);
        rels.headerTargets(headers_);
        rels.footerTargets(footers_);
    }
    document.collect(*this, zip, pictureUses_, nestedInfos_, objects_, secondObjects_, factory);
    for (const auto& name : headers_) {
        if (name.empty()) continue;
        DOCXHeader header(name, settings_, progress_);
        header.collect(*this, zip, pictureUses_, nestedInfos_, objects_, secondObjects_, factory);
    }
    for (const auto& name : footers_) {
        if (name.empty()) continue;
        DOCXFooter footer(name, settings_, progress_);
        footer.collect(*this, zip, pictureUses_, nestedInfos_, objects_, secondObjects_, factory);
    }
    collectChartWorkbooks(zip, chartWorkbooks_);
    if (!objects_.empty() || !secondObjects_.empty())
        setFlattening(flatteningDecision(*settings_, needsCroppingFlatteningOff()));
}

void DOCX::addRelationshipUpdate(RelationshipUpdates& updates, const PictureUse& use, const MediaRename& rename) {
    auto owner = updates.begin();
    while (owner != updates.end() && owner->first != use.owningPartName) ++owner;
    if (owner == updates.end()) owner = updates.insert(updates.end(), {use.owningPartName, {}});
    std::pair<std::u16string, std::u16string> pair{use.relationshipId, rename.relationshipUpdate};
    for (const auto& existing : owner->second)
        if (existing == pair) return;
    owner->second.push_back(std::move(pair));
}

void DOCX::writeBackPicture(ZipCompression& zip, IOptimizableImage& picture, PictureUse& use,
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

void DOCX::writeBackObjectPreview(ZipCompression& zip, const EmbeddedObjectRecord& record,
                                  RelationshipUpdates& updates, std::vector<RenameListEntry>& renames) {
    PictureUse preview = record.preview;
    if (pictureTypeOf(preview, zip) == 1) return;
    IOptimizableImage& picture = this->picture(preview.pictureIndex);
    if (!picture.isImproved()) return;
    writeBackPicture(zip, picture, preview, updates, renames);
}

void DOCX::save() {
    TempFile copy;
    copyFile(sourcePath_, copy.getPath());
    {
        ChilkatZip zip(copy.getPath());
        listMediaEntries(zip);
        hasEmbeddedObjects_ = embeddedObjectsRemain();

        std::set<std::int32_t> skip;
        buildSkipSet(skip);
        RelationshipUpdates updates;
        std::vector<RenameListEntry> renames;
        for (std::size_t i = 0; i < pictureUses_.size(); ++i) {
            if (skip.count(static_cast<std::int32_t>(i))) continue;
            PictureUse& use = pictureUses_[i];
            IOptimizableImage& picture = this->picture(use.pictureIndex);
            if (picture.isImproved()) writeBackPicture(zip, picture, use, updates, renames);
        }
        for (const auto& record : objects_) writeBackObjectPreview(zip, record, updates, renames);
        for (const auto& record : secondObjects_) writeBackObjectPreview(zip, record, updates, renames);
        if (!chartWorkbooks_.empty() && settings_->flattenEmbeddedObjects()) removeChartWorkbooks(zip);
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

void registerDocumentDriver() {
    registerPackageBuilder(package_kind::kDocument,
                           [](const std::u16string& source, const std::u16string& output, std::int32_t kind,
                              const SettingsMap& map, qvng::IProgress& progress, bool allowNewVersion) {
                               return std::unique_ptr<IOptimizableStream>(
                                   new DOCX(source, output, kind, map, progress, allowNewVersion));
                           });
}
