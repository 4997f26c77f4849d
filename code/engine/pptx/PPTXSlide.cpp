/*
 * Reads one presentation part into picture uses, nested packages and object records, and later
 * writes crops or replacement pictures back into it. The picture passes store an element's index
 * and the size of its list in the use's locator; writeCrop builds the same list again and acts
 * only if the size still agrees. Collecting binds package, zip and factory and loads the part
 * before the first pass, while the writers that change the slide bind only the zip and load the
 * part themselves. The object pass joins the slide's frames with its relationships and with the
 * VML drawing that names the previews.
 */
#include "engine/pptx/PPTXSlide.h"

#include "engine/errors/Exception.h"
#include "engine/flatten/DrawingMLPictureBuilder.h"
#include "engine/ooxml/OOXMLNames.h"
#include "engine/ooxml/PartNames.h"
#include "engine/ooxml/Units.h"
#include "engine/ooxml/XMLPart.h"
#include "engine/package/Locator.h"
#include "engine/picture/IOptimizableImage.h"
#include "engine/pptx/LayoutPart.h"
#include "engine/vml/VMLNames.h"
#include "engine/xml/XMLAttributes.h"
#include "engine/xml/XMLStrings.h"
#include "engine/zip/ZipCompression.h"

using namespace xercesc;

namespace {

const std::u16string kP = ooxml::kPresentationMLNs;
const std::u16string kA = drawingml::kMainNs;
const std::u16string kR = ooxml::kOfficeRelationshipsNs;

// Reads an attribute without a namespace. A null element gives an empty string, so a failed lookup
// can be passed straight in.
std::u16string plain(const DOMElement* element, const char16_t* name) {
    return element ? getAttributeText(element->getAttributes(), name, u"") : std::u16string();
}

// The first element below the node with that name whose parent (or grandparent) has the local name.
DOMElement* firstWithAncestor(const DOMNode* node, const std::u16string& ns, const std::u16string& localName,
                              const std::u16string& ancestorName, int levelsUp) {
    for (DOMElement* e : xml::elementsNS(node, ns, localName)) {
        const DOMNode* up = e;
        // With two levels, an a:off counts only when its grandparent is the graphicFrame; offsets
        // deeper inside, such as those of a fallback picture, are passed over.
        for (int i = 0; i < levelsUp && up; ++i) up = up->getParentNode();
        if (xml::localName(up) == ancestorName) return e;
    }
    return nullptr;
}

} // namespace

PPTXSlide::PPTXSlide(std::u16string partName, const ISettings* settings, const SettingsMap* settingsMap,
                     qvng::IProgress* progress, double slideWidth, double slideHeight)
    : CommonUtilityXML(std::move(partName), settings, progress), settingsMap_(settingsMap), slideWidth_(slideWidth),
      slideHeight_(slideHeight) {}

PPTXSlide::~PPTXSlide() = default;

void PPTXSlide::collect(IOptimizableStream& package, ZipCompression& zip, std::vector<PictureUse>& uses,
                        std::vector<std::shared_ptr<NestedInfo>>& nestedInfos,
                        std::vector<EmbeddedObjectRecord>& objects, std::vector<EmbeddedObjectRecord>&,
                        ICreateOptimizableImage& factory) {
    // The passes read document() and resolve targets through the zip, so binding and loading come
    // before them.
    bind(&package, &zip, &factory);
    if (!loaded_) loadPart();
    picturePass(uses);
    shapeFillPass(uses);
    backgroundPass(uses);
    collectNestedPackages(nestedInfos);
    objectPass(objects);
}

// On false the use may be half filled and the crop is not set, so callers drop both.
bool PPTXSlide::readBlip(const DOMElement* element, PictureUse& use, QVRectangle& crop) {
    use.relationshipId = blipRelationshipId(element);
    if (use.relationshipId.empty() || !resolveMediaPart(use)) return false;
    // A tiled picture is drawn at its own pixel size: resampling it would change the pattern, so,
    // like a recoloured picture, it keeps its bytes wherever it is shown.
    use.colourChange = hasColourChange(element) || hasDescendant(element, kA, u"tile");
    crop = readSrcRect(element);
    return true;
}

bool PPTXSlide::placement(const DOMElement* element, const DOMNode* groupsFrom, QVRectangle& rectangle) {
    // An offset of its own makes the element count as placed even if its rectangle comes out as
    // zero. Only an element without one falls back to the layout.
    if (hasOffset(element)) {
        rectangle = displayRectangle(element, groupsFrom);
        return true;
    }
    if (!LayoutPart::findPlaceholder(element)) return false;
    const PlaceholderKey key = LayoutPart::placeholderKey(element);
    const std::u16string relsName = relsPathOf(partName());
    zip().open();
    if (!zip().exists(relsName)) return false;
    XMLPart rels(relsName, zip());
    const std::u16string layout = rels.slideLayoutTarget();
    // A part with no layout relationship, such as a master, has nowhere to look its placeholders
    // up.
    if (layout.empty()) return false;
    zip().open();
    if (!zip().exists(layout)) return false;
    LayoutPart layoutPart(layout, zip());
    rectangle = layoutPart.placeholderRect(key);
    // A zero rectangle means the layout has no usable place for this key, so here, unlike with an
    // own offset, the element counts as not placed.
    return !rectangle.isZero();
}

// Takes the use over: it is moved into the list, so the caller's variable is spent afterwards.
void PPTXSlide::registerUse(std::vector<PictureUse>& uses, PictureUse& use, const QVRectangle& crop,
                            const QVRectangle& rectangle, std::int32_t index, std::int32_t count, std::int32_t kind) {
    use.owningPartName = partName();
    use.locator = locatorText(index, count, kind);
    // Runs before the push, so the list handed over holds earlier uses only.
    findOrCreatePicture(use, crop, rectangle, uses);
    uses.push_back(std::move(use));
}

void PPTXSlide::picturePass(std::vector<PictureUse>& uses) {
    const auto pictures = xml::elementsNS(document(), kP, u"pic");
    // Index and count cover the skipped pictures too, because writeCrop counts the full list. Of
    // seven pictures the fifth gets index 4 of 7, even if the third and fourth gave no use.
    const auto count = static_cast<std::int32_t>(pictures.size());
    for (std::int32_t i = 0; i < count; ++i) {
        const DOMElement* pic = pictures[static_cast<std::size_t>(i)];
        // The preview inside an object's fallback content belongs to the object.
        if (xml::localName(pic->getParentNode()) == u"oleObj") continue;
        PictureUse use;
        QVRectangle crop, rectangle;
        // The blip is checked first, so a layout part is read only for pictures whose media part
        // was resolved.
        if (!readBlip(pic, use, crop) || !placement(pic, nullptr, rectangle)) continue;
        registerUse(uses, use, crop, rectangle, i, count, locator::kPicture);
    }
}

void PPTXSlide::shapeFillPass(std::vector<PictureUse>& uses) {
    // A p:pic keeps its blip in p:blipFill, another namespace, so pictures do not appear in this
    // list. Fills outside an spPr are skipped below but still counted.
    const auto fills = xml::elementsNS(document(), kA, u"blipFill");
    const auto count = static_cast<std::int32_t>(fills.size());
    for (std::int32_t i = 0; i < count; ++i) {
        const DOMNode* parent = fills[static_cast<std::size_t>(i)]->getParentNode();
        if (xml::localName(parent) != u"spPr") continue;
        const auto* shapeProperties = static_cast<const DOMElement*>(parent);
        const DOMNode* shape = shapeProperties->getParentNode();
        PictureUse use;
        QVRectangle crop, rectangle;
        // Blip and transform both hang below the shape's properties, so these are read instead of
        // the fill. Group transforms start at the shape's parent.
        if (!readBlip(shapeProperties, use, crop) ||
            !placement(shapeProperties, shape ? shape->getParentNode() : nullptr, rectangle))
            continue;
        registerUse(uses, use, crop, rectangle, i, count, locator::kShapeFill);
    }
}

void PPTXSlide::backgroundPass(std::vector<PictureUse>& uses) {
    const auto backgrounds = xml::elementsNS(document(), kP, u"bg");
    // With none or several backgrounds nothing is recorded, which is why the locator can be fixed
    // at index 0 of 1.
    if (backgrounds.size() != 1) return;
    PictureUse use;
    QVRectangle crop;
    if (!readBlip(backgrounds.front(), use, crop)) return;
    registerUse(uses, use, crop, QVRectangle(0, 0, slideWidth_, slideHeight_), 0, 1, locator::kBackground);
}

void PPTXSlide::collectNestedPackages(std::vector<std::shared_ptr<NestedInfo>>& nestedInfos) {
    for (const DOMElement* object : xml::elementsNS(document(), kP, u"oleObj")) {
        const std::u16string target = targetOf(getAttributeText(object->getAttributes(), u"id", kR));
        // Kind 0 means the target is no Office package: oleObject1.bin, for example, is left to
        // the object pass alone.
        if (target.empty() || officeKindForExtension(target) == 0) continue;
        // Alternate content writes one object twice, and a package may show one part on several
        // slides: it is optimised once and stored once.
        bool known = false;
        // The caller's list may already hold entries from other parts, so this exact comparison of
        // part names also finds packages met on earlier slides.
        for (const auto& info : nestedInfos)
            if (info->partName == target) known = true;
        if (known) continue;
        zip().open();
        if (!zip().exists(target)) continue;
        // Checked only when a package is about to be loaded, so parts without one get through this
        // method with a null settings map or progress.
        if (!settingsMap_ || !progress_)
            throw Exception(new StringErrorDetail(u"No settings for the package embedded in " + partName()));

        auto info = std::make_shared<NestedInfo>();
        info->partName = target;
        info->sourceFile = std::make_shared<TempFile>();
        info->outputFile = std::make_shared<TempFile>();
        zip().open();
        // The embedded bytes must be in the source file before the info is handed to the package.
        zip().extractEntry(target, *info->sourceFile);
        zip().endRead();
        package_->addEmbeddedPackage(*info, target, *progress_, *settingsMap_);
        // Added last: if extracting or loading throws, the list does not keep a half-built entry.
        nestedInfos.push_back(std::move(info));
    }
}

// Copies the frame's attributes into the record as text; absent elements leave empty strings.
// replaceFrameWithPicture also calls it, just to compare relationship ids.
void PPTXSlide::readFrame(const DOMElement* frame, EmbeddedObjectRecord& record) {
    const DOMElement* object = nullptr;
    for (DOMElement* o : xml::elementsNS(frame, kP, u"oleObj")) {
        const std::u16string parent = xml::localName(o->getParentNode());
        // A plain frame holds its object under graphicData. In alternate content the copy under
        // Choice is taken and the one under Fallback is not.
        if (parent == u"graphicData" || parent == u"Choice") {
            object = o;
            break;
        }
    }
    const DOMNamedNodeMap* attributes = object ? object->getAttributes() : nullptr;
    record.shapeId = getAttributeText(attributes, u"spid", u"");
    record.objectRelationshipId = getAttributeText(attributes, u"id", kR);

    const DOMElement* cNvPr = firstWithAncestor(frame, kP, u"cNvPr", u"nvGraphicFramePr", 1);
    record.frameId = plain(cNvPr, u"id");
    record.frameName = plain(cNvPr, u"name");
    const DOMElement* offset = firstWithAncestor(frame, kA, u"off", u"graphicFrame", 2);
    const DOMElement* extent = firstWithAncestor(frame, kA, u"ext", u"graphicFrame", 2);
    // Offsets and extents stay as the file's own text, for example 914400 for one inch, so no
    // rounding creeps in.
    record.offsetX = plain(offset, u"x");
    record.offsetY = plain(offset, u"y");
    record.extentCx = plain(extent, u"cx");
    record.extentCy = plain(extent, u"cy");

    const std::u16string showAsIcon = getAttributeText(attributes, u"showAsIcon", u"");
    const std::u16string progId = getAttributeText(attributes, u"progId", u"");
    // The attribute is an XML boolean, so both spellings of true count.
    record.shownAsIcon = showAsIcon == u"1" || showAsIcon == u"true";
    // A progId of Package sets the flag even when showAsIcon is absent or false.
    if (!record.shownAsIcon && progId == u"Package") record.shownAsIcon = true;
    // The substring search also accepts longer ids such as AcroExch.Document.DC.
    record.acrobat = progId == u"Acrobat Document" || progId.find(u"AcroExch.Document") != std::u16string::npos;

    const DOMElement* locks = xml::firstElementNS(frame, kA, u"graphicFrameLocks");
    // Without the locks element or its attribute the text is 1, so the aspect ratio counts as
    // locked unless the file says otherwise.
    record.aspectLockText = locks && attributeExists(locks->getAttributes(), u"noChangeAspect", u"")
                                ? plain(locks, u"noChangeAspect")
                                : u"1";
    // Uses the same extension test as collectNestedPackages, so objects holding an Office package
    // are marked to stay objects.
    record.keepAsObject = officeKindForExtension(targetOf(record.objectRelationshipId)) != 0;
}

void PPTXSlide::objectPass(std::vector<EmbeddedObjectRecord>& objects) {
    const auto frames = xml::elementsNS(document(), kP, u"graphicFrame");
    if (frames.empty()) return;
    const std::u16string relsName = relsPathOf(partName());
    zip().open();
    if (!zip().exists(relsName)) return;
    std::u16string vml;
    {
        XMLPart rels(relsName, zip());
        vml = rels.vmlDrawingTarget();
    }
    zip().open();
    // Without its drawing (or with a relationship to a part that is missing) no object's preview
    // is known.
    if (vml.empty() || !zip().exists(vml)) return;
    vml_.load(zip(), vml);

    for (std::size_t i = 0; i < frames.size(); ++i) {
        const DOMElement* frame = frames[i];
        EmbeddedObjectRecord record;
        record.objectOwningPartName = partName();
        record.preview.owningPartName = vml;
        // The index counts frames without an object too, so it can be used directly on the full
        // frame list in replaceFrameWithPicture.
        record.zOrder = static_cast<std::int32_t>(i);
        if (!hasDescendant(frame, kP, u"oleObj")) continue;
        readFrame(frame, record);
        record.objectTarget = targetOf(record.objectRelationshipId);
        // A linked object has an external target, which resolves to an empty name, so it gives no
        // record.
        if (record.objectTarget.empty()) continue;
        // Looks for the shape by the id that readFrame stored, so the order of these calls
        // matters. An empty media name afterwards means no preview was found.
        vml_.readObjectShape(record, false);
        if (record.preview.mediaPartName.empty()) continue;
        zip().open();
        if (!zip().exists(record.preview.mediaPartName)) continue;

        // An unrecognised preview still gives a record, only without a picture. The earlier
        // objects are passed along so that frames with the same preview share one picture.
        if (pictureTypeOf(record.preview, zip()) != IOptimizableImage::kNotRecognised)
            findOrCreatePreview(record.preview, record.previewCrop, displayRectangle(frame), {&objects}, true);
        objects.push_back(std::move(record));
    }
}

void PPTXSlide::writeCrops(ZipCompression& zip, const std::vector<std::pair<PictureUse, QVRectangle>>& crops) {
    bindZip(&zip);
    loadPart();
    // Each kind's elements are listed once per part: writing a crop adds or removes only an
    // a:srcRect, so the lists stay those that were counted.
    std::map<std::int32_t, std::vector<DOMElement*>> lists;
    bool changed = false;
    // The call stands left of the ||, so it runs for every pair; the other way round, the first
    // change would stop the remaining crops from being written.
    for (const auto& [use, crop] : crops) changed = writeCrop(use, crop, lists) || changed;
    if (changed) storePart();
}

bool PPTXSlide::writeCrop(const PictureUse& use, const QVRectangle& crop,
                          std::map<std::int32_t, std::vector<DOMElement*>>& lists) {
    // A locator such as pic:0:2 gives the kind, index 0 and count 2.
    const auto where = parseLocator(use.locator);
    if (!where) return false;

    // The element the use was read from; the list must still be the one that was counted.
    auto listed = lists.find(where->kind);
    if (listed == lists.end()) {
        std::vector<DOMElement*> list;
        if (where->kind == locator::kPicture) list = xml::elementsNS(document(), kP, u"pic");
        else if (where->kind == locator::kShapeFill) list = xml::elementsNS(document(), kA, u"blipFill");
        else if (where->kind == locator::kBackground) list = xml::elementsNS(document(), kP, u"bg");
        else return false;
        listed = lists.emplace(where->kind, std::move(list)).first;
    }
    const std::vector<DOMElement*>& list = listed->second;
    // With another count the index may point at a different picture, so the part is left as it is.
    if (static_cast<std::int32_t>(list.size()) != where->count) return false;
    DOMElement* element = list[static_cast<std::size_t>(where->index)];
    // The locator counts a:blipFill elements, but the use was read from the spPr around the fill,
    // so step up to it.
    if (where->kind == locator::kShapeFill) {
        DOMNode* parent = element->getParentNode();
        if (xml::localName(parent) != u"spPr") return false;
        element = static_cast<DOMElement*>(parent);
    }

    const auto rects = xml::elementsNS(element, kA, u"srcRect");
    if (rects.size() > 1) return false;
    DOMElement* srcRect = rects.empty() ? nullptr : rects.front();
    if (isEmptyCrop(crop)) {
        // No crop wanted and none present: reported as no change, which spares storing the part.
        if (!srcRect) return false;
        // removeChild only detaches the node and returns it; release gives its memory back.
        srcRect->getParentNode()->removeChild(srcRect)->release();
        return true;
    } else {
        if (!srcRect) {
            // The picture was shown whole and is now cut: its fill needs a source rectangle, which
            // follows the blip.
            const auto blips = xml::elementsNS(element, kA, u"blip");
            if (blips.size() != 1) return false;
            DOMElement* blip = blips.front();
            // Borrowing the blip's prefix keeps to one that is bound at this place: a:blip leads
            // to a:srcRect, an unprefixed blip to srcRect.
            const std::u16string prefix = xml::str(blip->getPrefix());
            srcRect = document()->createElementNS(xml::x(kA), xml::x(prefix.empty() ? u"srcRect" : prefix + u":srcRect"));
            // If the blip is the last child the next sibling is null, and insertBefore then
            // appends.
            blip->getParentNode()->insertBefore(srcRect, blip->getNextSibling());
        }
        DOMNamedNodeMap* attributes = srcRect->getAttributes();
        const std::pair<const char16_t*, double> sides[] = {
            {u"l", crop.left}, {u"t", crop.top}, {u"r", crop.right}, {u"b", crop.bottom}};
        bool present[4];
        // Looks at the four sides before any is written. Values are in thousandths of a percent,
        // so a side of 0.25 becomes 25000.
        for (int i = 0; i < 4; ++i) present[i] = attributeExists(attributes, sides[i].first, u"");
        for (int i = 0; i < 4; ++i)
            setIntAttribute(attributes, sides[i].first, roundHalfAwayFromZero(toDrawingMLPercent(sides[i].second)),
                            present[i]);
    }
    return true;
}

void PPTXSlide::writePreviewCrop(ZipCompression& zip, const EmbeddedObjectRecord& record, const QVRectangle& crop) {
    // Works on a local drawing part loaded from the name in the record, so neither the slide nor
    // vml_ is touched.
    VMLDrawingPart vml;
    vml.load(zip, record.preview.owningPartName);
    vml.writeCrop(record, crop.left, crop.top, crop.right, crop.bottom);
    vml.save();
}

void PPTXSlide::replaceFrameWithPicture(ZipCompression& zip, const EmbeddedObjectRecord& record,
                                        const QVRectangle& crop) {
    bindZip(&zip);
    loadPart();
    const auto frames = xml::elementsNS(document(), kP, u"graphicFrame");
    // Reads the frame into a scratch record. Several frames may share one relationship id, so this
    // test alone does not always single out a frame.
    auto holdsObject = [&](const DOMElement* frame) {
        EmbeddedObjectRecord read;
        readFrame(frame, read);
        return read.objectRelationshipId == record.objectRelationshipId;
    };
    // The frame at the record's position, unless the part's frames no longer match what was read.
    DOMElement* frame = nullptr;
    const auto z = static_cast<std::size_t>(record.zOrder);
    // Each replacement shortens the list: once frame 0 is gone, the frame recorded at 1 sits at 0.
    // If the ids differ, the check fails here and the search below finds it.
    if (record.zOrder >= 0 && z < frames.size() && holdsObject(frames[z])) frame = frames[z];
    for (std::size_t i = 0; !frame && i < frames.size(); ++i)
        if (holdsObject(frames[i])) frame = frames[i];
    if (!frame) return;

    DOMElement* picture = document()->createElementNS(xml::x(kP), xml::x(u"p:pic"));
    DOMNode* parent = frame->getParentNode();
    // The old frame marks the spot, so the picture goes in before the frame is removed; this keeps
    // its place in the slide's stacking order.
    parent->insertBefore(picture, frame);
    parent->removeChild(frame)->release();
    // Works from the record, not from the frame, which has already been released.
    buildPresentationPicture(document(), picture, record, crop);
    storePart();

    VMLDrawingPart vml;
    vml.load(zip, record.preview.owningPartName);
    // The shape must go before the scan below, or its own imagedata would make the relationship
    // look as if it were still in use.
    vml.removeShape(record);
    vml.save();
    // Another shape may show the same picture through the same relationship.
    for (const DOMElement* imagedata : xml::elementsNS(vml.document(), vml::kVmlNs, u"imagedata"))
        if (getAttributeText(imagedata->getAttributes(), u"relid", vml::kOfficeNs) == record.preview.relationshipId)
            return;
    // Only the drawing's relationship is dropped here; the media part itself is not touched.
    XMLPart rels(relsPathOf(record.preview.owningPartName), zip);
    rels.removeRelationship(record.preview.relationshipId);
}
