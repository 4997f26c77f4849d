/*
 * Replaces embedded objects by pictures of their previews and stores improved previews for the
 * objects that stay. Flattening re-points an object's relationship at its preview, lets the host
 * swap the frame, and stores the picture if it was improved. Only after all records are handled
 * are object parts without a remaining user deleted, followed by VML drawings without shapes and
 * the relationships that led to them. The steps share one zip, which is opened again before each
 * existence check.
 */
#include "engine/flatten/ObjectFlattening.h"

#include <algorithm>
#include <set>

#include "engine/ooxml/ContentTypes.h"
#include "engine/ooxml/PartNames.h"
#include "engine/ooxml/XMLPart.h"
#include "engine/package/IOptimizableStream.h"
#include "engine/picture/IOptimizableImage.h"
#include "engine/settings/ISettings.h"
#include "engine/vml/VMLDrawingPart.h"
#include "engine/zip/ZipCompression.h"

bool flatteningDecision(const ISettings& settings, bool packageNeverFlattens) {
    return !packageNeverFlattens && settings.flattenEmbeddedObjects();
}

bool isFlattenable(const EmbeddedObjectRecord& record) {
    // A frame without a position or size would give a picture with empty coordinates.
    bool placed = !record.offsetX.empty() && !record.offsetY.empty() && !record.extentCx.empty() &&
                  !record.extentCy.empty();
    // Only emptiness is tested: an offset of "0" counts as placed, while a single missing value
    // among the four keeps the object.
    return !record.shownAsIcon && !record.keepAsObject && placed;
}

ObjectFlattener::ObjectFlattener(ZipCompression& zip, IOptimizableStream& package, IObjectFlatteningHost& host)
    : zip_(zip), package_(package), host_(host) {}

bool ObjectFlattener::flatten(std::vector<EmbeddedObjectRecord>& records) {
    std::vector<bool> flattened(records.size(), false);
    // The comparison comes before the decrement, so the unsigned index visits 2, 1, 0 for three
    // records and the body never runs for an empty list.
    for (std::size_t i = records.size(); i-- > 0;) {
        if (!isFlattenable(records[i])) {
            writeBackPreview(records[i], true);
            continue;
        }
        flattenOne(records[i]);
        flattened[i] = true;
    }

    // An object part that some object left standing still uses stays in the package.
    std::set<std::u16string> stillUsed;
    for (std::size_t i = 0; i < records.size(); ++i)
        if (!flattened[i]) stillUsed.insert(records[i].objectTarget);
    std::vector<std::u16string> unused;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::u16string& target = records[i].objectTarget;
        // If two records share a target and one of them stays, stillUsed holds the target and the
        // part survives. If both are flattened, the search in unused keeps the name from being
        // listed twice.
        if (flattened[i] && !stillUsed.count(target) &&
            std::find(unused.begin(), unused.end(), target) == unused.end())
            unused.push_back(target);
    }
    deleteParts(zip_, unused);
    const bool any = std::find(flattened.begin(), flattened.end(), true) != flattened.end();
    if (any) cleanUp(records);
    return any;
}

std::u16string ObjectFlattener::previewTargetFor(const EmbeddedObjectRecord& record) {
    // The target text was written relative to the VML drawing; it serves the object's part as
    // long as both sit in sibling folders, as PowerPoint writes them. Otherwise point at the
    // picture from the package root.
    const std::u16string relsName = relsPathOf(record.objectOwningPartName);
    if (resolveRelationshipTarget(relsName, record.previewTargetText) == record.preview.mediaPartName)
        return record.previewTargetText;
    // mediaPartName has to come without a leading slash, or the target would begin with two.
    return u"/" + record.preview.mediaPartName;
}

// The relationship keeps its id and changes only what it points at, so the new picture can embed
// the preview through the id that used to lead to the object.
void ObjectFlattener::flattenOne(EmbeddedObjectRecord& record) {
    {
        XMLPart rels(relsPathOf(record.objectOwningPartName), zip_);
        rels.retargetAsImage(record.objectRelationshipId, previewTargetFor(record));
    }

    const bool hasPicture = record.preview.pictureType > IOptimizableImage::kNotRecognised;
    // The record's crop serves when the preview was not recognised as a picture; pictureIndex is
    // used only for a recognised one.
    QVRectangle crop = record.previewCrop;
    if (hasPicture) crop = package_.picture(record.preview.pictureIndex).getCrop(record.preview.placementIndex);

    host_.replaceFrameWithPicture(record, crop);

    if (hasPicture) {
        IOptimizableImage& picture = package_.picture(record.preview.pictureIndex);
        if (picture.isImproved()) {
            // The converted picture uses the object's relationship in the object's part.
            PictureUse use = record.preview;
            use.relationshipId = record.objectRelationshipId;
            // Only the copy is redirected. record.preview must keep its owning part, because
            // cleanUp reads it later to find the VML drawing.
            use.owningPartName = record.objectOwningPartName;
            host_.writeBackPicture(picture, use);
        }
    }
}

// Works in two passes, since a link to a drawing counts as stale only once the drawing is gone
// from the zip. Objects often share a drawing, so the names are gathered without duplicates first.
void ObjectFlattener::cleanUp(const std::vector<EmbeddedObjectRecord>& records) {
    std::vector<std::u16string> vmlParts;
    for (const EmbeddedObjectRecord& r : records)
        if (!r.preview.owningPartName.empty() &&
            std::find(vmlParts.begin(), vmlParts.end(), r.preview.owningPartName) == vmlParts.end())
            vmlParts.push_back(r.preview.owningPartName);

    std::vector<std::u16string> empty;
    for (const std::u16string& vml : vmlParts) {
        zip_.open();
        if (!zip_.exists(vml)) continue;
        int shapes = 0;
        {
            VMLDrawingPart part;
            part.load(zip_, vml);
            shapes = part.shapeCount();
        }
        // One remaining shape is enough to keep the drawing and its relationships.
        if (shapes != 0) continue;
        empty.push_back(vml);
        // The relationships of a part that is gone are stale, whatever they still hold.
        const std::u16string rels = relsPathOf(vml);
        zip_.open();
        if (zip_.exists(rels)) empty.push_back(rels);
    }
    deleteParts(zip_, empty);

    for (const EmbeddedObjectRecord& r : records) {
        const std::u16string relsName = relsPathOf(r.objectOwningPartName);
        zip_.open();
        if (!zip_.exists(relsName)) continue;
        XMLPart rels(relsName, zip_);
        std::u16string vml = rels.vmlDrawingTarget();
        zip_.open();
        // A drawing that survived the first pass is still in the zip, so the link to it stays.
        if (!vml.empty() && !zip_.exists(vml)) rels.removeRelationshipsTo(vml);
    }
}

// List order is fine here: no frame is removed, so no position shifts.
void ObjectFlattener::writeBackPreviews(std::vector<EmbeddedObjectRecord>& records) {
    for (EmbeddedObjectRecord& r : records) writeBackPreview(r, false);
}

void ObjectFlattener::writeBackPreview(EmbeddedObjectRecord& record, bool flattening) {
    if (record.preview.pictureType <= IOptimizableImage::kNotRecognised) return;
    if (record.acrobat && !flattening) return;
    IOptimizableImage& picture = package_.picture(record.preview.pictureIndex);
    if (!picture.isImproved()) return;
    // The host takes the use by reference and may change it; the copy keeps the record as it was.
    PictureUse use = record.preview;
    host_.writeBackPicture(picture, use);
    // Reached only for an improved picture, so a crop is never written for a preview whose image
    // was left as it is.
    if (picture.isCropChanged(record.preview.placementIndex))
        host_.writePreviewCrop(record, picture.getCrop(record.preview.placementIndex));
}
