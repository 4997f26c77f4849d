/*
 * Runs one Word package through its two phases. Load finds the main part, takes header and footer
 * names from its relationships, and lets a handler for each part append to the shared lists of
 * picture uses, objects and nested packages. Save walks those lists again to write improved
 * pictures back, so it depends on load having filled them.
 */
#include "engine/docx/DOCX.h"

#include "engine/docx/DOCXDocument.h"
#include "engine/docx/DOCXFooter.h"
#include "engine/docx/DOCXHeader.h"
#include "engine/flatten/ObjectFlattening.h"
#include "engine/ooxml/PartNames.h"
#include "engine/ooxml/XMLPart.h"
#include "engine/package/OptimizableImageFactory.h"
#include "engine/picture/IOptimizableImage.h"
#include "engine/settings/ISettings.h"
#include "engine/zip/ChilkatZip.h"

DOCX::DOCX(const std::u16string& sourcePath, const std::u16string& outputPath, std::int32_t packageKind,
           const SettingsMap& settingsMap, qvng::IProgress& progress, bool allowNewVersion)
    : OptimizableStreamImpl(sourcePath, outputPath, packageKind, settingsMap, progress, allowNewVersion) {}

DOCX::~DOCX() = default;

void DOCX::load() {
    ChilkatZip zip(sourcePath_);
    zip.requireSoundPackage(packageBudget());
    const std::u16string documentName = officeDocumentPart(zip, u"document");

    // The chosen factory may refer to this local one, so it has to stay in scope until the last
    // collect call.
    OptimizableImageFactory ownFactory;
    ICreateOptimizableImage& factory = pictureFactory(ownFactory);
    DOCXDocument document(documentName, settings_, settingsMap_, progress_);
    // A document without relationships has no headers or footers (and shows no pictures).
    const std::u16string relsName = relsPathOf(documentName);
    zip.open();
    if (zip.exists(relsName)) {
        XMLPart rels(relsName, zip);
        rels.headerTargets(headers_);
        rels.footerTargets(footers_);
    }
    // The document, headers and footers append to the same lists in this order, which lets a later
    // part share a picture that an earlier one registered.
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
    // The flattening decision matters for embedded objects, so it is skipped when both object
    // lists are empty.
    if (!objects_.empty() || !secondObjects_.empty())
        setFlattening(flatteningDecision(*settings_, needsCroppingFlatteningOff()));
}

void DOCX::writeBackObjectPreview(ZipCompression& zip, const EmbeddedObjectRecord& record,
                                  RelationshipUpdates& updates, std::vector<RenameListEntry>& renames) {
    // Works on a copy because the record is const; changes made to the use here don't reach the
    // record.
    PictureUse preview = record.preview;
    // Previews of type 1 were given no picture while collecting, so their pictureIndex must not be
    // looked up. This test has to match the one in DOCXDocument.
    if (pictureTypeOf(preview, zip) == 1) return;
    IOptimizableImage& picture = this->picture(preview.pictureIndex);
    if (!picture.isImproved()) return;
    writeBackPicture(zip, picture, preview, updates, renames);
}

void DOCX::save() {
    saveThroughCopy([this](ZipCompression& zip, std::vector<RenameListEntry>& renames) {
        // Gathers the relationship changes of picture uses and of both object lists, and is
        // applied once after the last of them.
        RelationshipUpdates updates;
        writeBackImprovedUses(zip, updates, renames);
        for (const auto& record : objects_) writeBackObjectPreview(zip, record, updates, renames);
        for (const auto& record : secondObjects_) writeBackObjectPreview(zip, record, updates, renames);
        if (!chartWorkbooks_.empty() && settings_->flattenEmbeddedObjects()) removeChartWorkbooks(zip);
        applyRelationshipUpdates(zip, updates);
    });
}

void registerDocumentDriver() { registerPackageDriver<DOCX>(package_kind::kDocument); }
