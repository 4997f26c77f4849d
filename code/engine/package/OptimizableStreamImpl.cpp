/*
 * Supplies what the package drivers share: construction with paths and settings, media naming,
 * write-back of improved pictures, chart workbooks and the save itself. A save works on a
 * temporary copy in two passes: the first stores and renames parts and adds content types, the
 * second re-points relationships through renameMap_. Media entries must be listed before pictures
 * are written back, because the choice of new names relies on that list and on the counter set
 * with it. Chosen names are kept in the package, so later uses of a media part get the same one.
 */
#include "engine/package/OptimizableStreamImpl.h"

#include <limits>

#include "engine/detect/DetectFileType.h"
#include "engine/errors/Exception.h"
#include "engine/ooxml/ContentTypes.h"
#include "engine/versioncheck/NewVersion.h"
#include "engine/ooxml/PartNames.h"
#include "engine/ooxml/XMLPart.h"
#include "engine/package/ChartPart.h"
#include "engine/package/CommonUtilityXML.h"
#include "engine/package/OptimizableImageFactory.h"
#include "engine/picture/IOptimizableImage.h"
#include "engine/streams/FileStreams.h"
#include "engine/streams/TempFile.h"
#include "engine/xml/XMLStrings.h"
#include "engine/zip/ChilkatZip.h"
#include "engine/zip/ZipCompression.h"
#include "platform/os/Files.h"

namespace {

constexpr char16_t kVmlNs[] = u"urn:schemas-microsoft-com:vml";

// Changes ASCII letters only; other characters pass through as they are.
std::u16string lowerAscii(std::u16string text) {
    for (auto& c : text)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return text;
}

// The match is a case-sensitive substring search over the full entry name. Earlier content of
// names is dropped.
void listEntriesContaining(ZipCompression& zip, const std::u16string& text, std::vector<std::u16string>& names) {
    names.clear();
    std::vector<std::u16string> all;
    zip.open();
    zip.listEntries(all);
    for (auto& name : all)
        if (name.find(text) != std::u16string::npos) names.push_back(std::move(name));
}

} // namespace

OptimizableStreamImpl::OptimizableStreamImpl(std::u16string sourcePath, std::u16string outputPath,
                                             const ISettings& settings, qvng::IProgress& progress,
                                             bool allowNewVersion)
    : sourcePath_(std::move(sourcePath)), outputPath_(std::move(outputPath)), settings_(&settings),
      progress_(&progress) {
    // The constructor of NewVersion does the whole check. During construction the virtual call
    // runs this class's isEncryptedPackage, even when a driver overrides it.
    if (!allowNewVersion && !isEncryptedPackage()) NewVersion check(sourcePath_);
}

// The adapter is looked up before the other constructor runs, so a kind without one fails before
// the source file is examined.
OptimizableStreamImpl::OptimizableStreamImpl(std::u16string sourcePath, std::u16string outputPath,
                                             std::int32_t packageKind, const SettingsMap& settingsMap,
                                             qvng::IProgress& progress, bool allowNewVersion)
    : OptimizableStreamImpl(std::move(sourcePath), std::move(outputPath), settingsForKind(settingsMap, packageKind),
                            progress, allowNewVersion) {
    settingsMap_ = &settingsMap;
}

bool OptimizableStreamImpl::isEncryptedPackage() { return isEncryptedOfficePackage(sourcePath_); }

std::int32_t OptimizableStreamImpl::listMediaEntries(ZipCompression& zip) {
    // The archive is listed once. Later calls only work out the counter again, from a list that by
    // then also holds the names newMediaName has chosen.
    if (!mediaEntriesRead_) {
        std::vector<std::u16string> names;
        listMediaParts(zip, names);
        mediaEntries_.insert(mediaEntries_.begin(), names.begin(), names.end());
        mediaEntriesRead_ = true;
    }
    imageCounter_ = highestImageNumber(mediaEntries_);
    return imageCounter_;
}

// Finds the text anywhere in a name, so "image1.png" also counts as used when only "myimage1.png"
// exists. Such a hit costs no more than passing over a free name.
bool OptimizableStreamImpl::mediaNameInUse(const std::u16string& text) const {
    for (const auto& name : mediaEntries_)
        if (name.find(text) != std::u16string::npos) return true;
    return false;
}

std::u16string OptimizableStreamImpl::nextImageBaseName() {
    // Tested before the increment, since overflowing a signed integer is undefined.
    if (imageCounter_ == std::numeric_limits<std::int32_t>::max())
        throw Exception(new StringErrorDetail(u"No free picture name is left"));
    ++imageCounter_;
    std::string digits = std::to_string(imageCounter_);
    return u"image" + std::u16string(digits.begin(), digits.end());
}

// Puts the optimised bytes under the existing part name. Giving the part a new name is a separate
// step, done by movePart.
void OptimizableStreamImpl::storePicture(ZipCompression& zip, IOptimizableImage& picture,
                                         const std::u16string& mediaPartName) {
    TempFilePtr result = picture.getResultFile();
    // Thrown before the archive is opened, so the entry keeps its old content.
    if (!result) throw Exception(new StringErrorDetail(u"No optimised picture for " + mediaPartName));
    zip.open();
    zip.replaceEntry(result->getPath(), mediaPartName);
    zip.endChange();
}

void OptimizableStreamImpl::movePart(ZipCompression& zip, const std::pair<std::u16string, std::u16string>& names) {
    zip.open();
    zip.renameEntry(names.first, names.second);
    zip.endChange();
    // Recorded only after the rename went through; the second pass of saveThroughCopy reads this
    // map to correct the relationship targets.
    renameMap_.emplace(names.first, names.second);
}

// A colour change in one use holds back every use of the same picture, because they share the
// stored result. With uses of pictures 4, 5 and 4 and a colour change on the last, the set becomes
// 0 and 2.
void OptimizableStreamImpl::buildSkipSet(std::set<std::int32_t>& skip) const {
    skip.clear();
    const auto count = static_cast<std::int32_t>(pictureUses_.size());
    for (std::int32_t i = 0; i < count; ++i) {
        if (!pictureUses_[static_cast<std::size_t>(i)].colourChange) continue;
        skip.insert(i);
        const std::int32_t picture = pictureUses_[static_cast<std::size_t>(i)].pictureIndex;
        // Starts again from 0 so that uses before the colour-changed one are caught too.
        for (std::int32_t j = 0; j < count; ++j)
            if (pictureUses_[static_cast<std::size_t>(j)].pictureIndex == picture) skip.insert(j);
    }
}

void OptimizableStreamImpl::addContentTypesForRenames(ZipCompression& zip, const std::vector<RenameListEntry>& renames) {
    ContentTypes types(zip);
    bool added = false;
    // Runs addDefault only for an extension not yet declared, and remembers that the content types
    // then need saving.
    auto add = [&added](bool declared, auto addDefault) {
        if (declared) return;
        addDefault();
        added = true;
    };
    for (const auto& entry : renames) {
        // An entry that kept its name brings no new extension into the package.
        if (!entry.nameChanged) continue;
        if (entry.extension == u".jpeg") add(types.hasJpegDefault(), [&] { types.addJpegDefault(); });
        else if (entry.extension == u".png") add(types.hasPngDefault(), [&] { types.addPngDefault(); });
        else if (entry.extension == u".tiff") add(types.hasTiffDefault(), [&] { types.addTiffDefault(); });
        else if (entry.extension == u".gif") add(types.hasGifDefault(), [&] { types.addGifDefault(); });
        else if (entry.extension == u".emf") add(types.hasEmfDefault(), [&] { types.addEmfDefault(); });
    }
    if (added) types.save();
}

// Follows each chart from its external data id through its relationships to the target. A chart
// without an id, a relationships part or an .xlsx target is passed over, so one incomplete chart
// does not stop the rest.
void OptimizableStreamImpl::collectChartWorkbooks(ZipCompression& zip, std::vector<ChartWorkbook>& workbooks) {
    std::vector<std::u16string> charts;
    listChartParts(zip, charts);
    for (const auto& chartName : charts) {
        ChartPart chart(chartName, zip);
        std::u16string id = chart.externalDataRelId();
        std::u16string relsName = chart.relsPath();
        if (id.empty() || relsName.empty()) continue;
        zip.open();
        if (!zip.exists(relsName)) continue;
        XMLPart rels(relsName, zip);
        std::u16string target = rels.targetForId(id);
        // The extension is compared in lower case, so ".XLSX" is accepted as well.
        if (!target.empty() && lowerAscii(extensionOf(target)) == u".xlsx")
            workbooks.push_back({chartName, relsName, id, target});
    }
}

// All links are detached first and the workbook parts are deleted together afterwards, so no
// relationships part is edited once its target has gone.
void OptimizableStreamImpl::removeChartWorkbooks(ZipCompression& zip) {
    std::vector<std::u16string> workbooks;
    for (const auto& workbook : chartWorkbooks_) {
        XMLPart rels(workbook.relsPartName, zip);
        rels.detachRelationship(workbook.relationshipId);
        workbooks.push_back(workbook.workbookPartName);
        hasFlattenedObjects_ = true;
    }
    deleteParts(zip, workbooks);
}

// Objects marked to stay as objects or shown as icons do not count. A single other object, or any
// chart workbook, is enough for true.
bool OptimizableStreamImpl::embeddedObjectsRemain() const {
    if (objects_.empty() && secondObjects_.empty() && chartWorkbooks_.empty()) return false;
    for (const auto* list : {&objects_, &secondObjects_})
        for (const auto& record : *list)
            if (!record.keepAsObject && !record.shownAsIcon) return true;
    return !chartWorkbooks_.empty();
}

const MediaRename& OptimizableStreamImpl::newMediaName(ZipCompression& zip, const std::u16string& mediaPartName,
                                                       std::int32_t resultKind) {
    // The first choice for a media part stands: later calls return it whatever resultKind they
    // pass, so all its uses agree on one name.
    if (auto known = mediaRenames_.find(mediaPartName); known != mediaRenames_.end()) return known->second;
    const std::u16string extension = extensionForPictureType(resultKind);
    if (extension.empty()) throw Exception(new StringErrorDetail(u"No file extension for the picture " + mediaPartName));

    // A free name must be free both among the media names (old and chosen in this save) and in
    // the archive, whose look-ups ignore letter case.
    auto isFree = [&](const std::u16string& partName) {
        // Only the file name is compared, so the same file name in another media folder also
        // counts as taken.
        if (mediaNameInUse(fileNameOf(partName))) return false;
        zip.open();
        return !zip.exists(partName);
    };
    MediaRename rename;
    // The old base name is tried first: image3.png turned into JPEG asks for image3.jpeg. If that
    // is taken and the counter stands at 7, image8.jpeg comes next, then image9.jpeg.
    std::u16string candidate = replaceExtension(mediaPartName, extension);
    if (isFree(candidate)) {
        // The second field carries the extension alone when the base name is kept, and the whole
        // file name when a numbered name is chosen below.
        rename = {candidate, extension};
    } else {
        // Each round raises the counter, so the loop ends with a free name or with the exception
        // from nextImageBaseName.
        for (;;) {
            std::u16string fileName = nextImageBaseName() + extension;
            candidate = siblingPartName(mediaPartName, fileName);
            if (isFree(candidate)) {
                rename = {candidate, fileName};
                break;
            }
        }
    }
    // Reserves the name at once. The archive does not hold it until movePart runs, so another
    // media part could otherwise choose it in between.
    mediaEntries_.push_back(rename.newPartName);
    return mediaRenames_.emplace(mediaPartName, std::move(rename)).first->second;
}

std::u16string OptimizableStreamImpl::officeDocumentPart(ZipCompression& zip, const std::u16string& partKind) const {
    std::u16string name;
    {
        // The empty part name stands for the package itself, so this reads the package's root
        // relationships. partKind is used only in the error message.
        XMLPart root(relsPathOf(u""), zip);
        name = root.officeDocumentTarget();
    }
    if (name.empty())
        throw ZipException(new StringErrorDetail(u"The package names no " + partKind + u" part: " + sourcePath_));
    return name;
}

// A budget set beforehand, as for a nested package, is kept. Otherwise one is made from the source
// file's size on the first call and reused.
const ExpansionBudget& OptimizableStreamImpl::packageBudget() {
    if (!expansionBudget_) {
        os::FileInfo info;
        os::fileInfo(sourcePath_, info);
        // A negative size becomes 0, because the unsigned cast would turn it into an enormous
        // allowance.
        expansionBudget_.emplace(static_cast<std::uint64_t>(std::max<std::int64_t>(info.size, 0)));
    }
    return *expansionBudget_;
}

// A factory set on the package wins over the caller's own. The result may refer to own, so that
// object must outlive its use.
ICreateOptimizableImage& OptimizableStreamImpl::pictureFactory(OptimizableImageFactory& own) const {
    return pictureFactory_ ? *pictureFactory_ : own;
}

void OptimizableStreamImpl::saveThroughCopy(
    const std::function<void(ZipCompression& zip, std::vector<RenameListEntry>& renames)>& writeParts) {
    // All edits go to this copy. The output path is written only by the last statement, so a
    // failure earlier leaves any existing output file as it was.
    TempFile copy;
    copyWholeFile(sourcePath_, copy.getPath());
    {
        ChilkatZip zip(copy.getPath());
        // Must come before writeParts, which may ask for new picture names and needs the list and
        // the counter.
        listMediaEntries(zip);
        hasEmbeddedObjects_ = embeddedObjectsRemain();
        std::vector<RenameListEntry> renames;
        writeParts(zip, renames);
        // Runs after writeParts because it works from the renames collected there.
        addContentTypesForRenames(zip, renames);
        for (const auto& info : nestedInfos_) CommonUtilityXML::storeNestedPackage(zip, *info);
        zip.commit(true);
    }
    {
        // Opened afresh on the committed copy, so the entry list shows the renamed parts and the
        // relationships are read as the first pass left them.
        ChilkatZip zip(copy.getPath());
        zip.open();
        updateRelationshipTargets(zip);
        zip.commit(true);
    }
    // Copied after the block has ended, when the archive object no longer exists.
    copyWholeFile(copy.getPath(), outputPath_);
}

// Returns the indexes of the handled uses in rising order. A use whose media part was already
// stored by an earlier use is included too, although nothing is stored again for it.
std::vector<std::size_t> OptimizableStreamImpl::writeBackImprovedUses(ZipCompression& zip, RelationshipUpdates& updates,
                                                                      std::vector<RenameListEntry>& renames,
                                                                      const std::set<std::int32_t>& skipAlso) {
    std::set<std::int32_t> skip;
    buildSkipSet(skip);
    std::vector<std::size_t> written;
    for (std::size_t i = 0; i < pictureUses_.size(); ++i) {
        const auto index = static_cast<std::int32_t>(i);
        // Tested before the picture is looked at, so an improved picture is still left alone when
        // its use is skipped.
        if (skip.count(index) || skipAlso.count(index)) continue;
        PictureUse& use = pictureUses_[i];
        IOptimizableImage& picture = this->picture(use.pictureIndex);
        if (!picture.isImproved()) continue;
        writeBackPicture(zip, picture, use, updates, renames);
        written.push_back(i);
    }
    return written;
}

void OptimizableStreamImpl::addRelationshipUpdate(RelationshipUpdates& updates, const PictureUse& use,
                                                  const MediaRename& rename) {
    // A linear search keeps the owning parts in the order in which they first appear.
    auto owner = updates.begin();
    while (owner != updates.end() && owner->first != use.owningPartName) ++owner;
    if (owner == updates.end()) owner = updates.insert(updates.end(), {use.owningPartName, {}});
    std::pair<std::u16string, std::u16string> pair{use.relationshipId, rename.relationshipUpdate};
    // Two uses in one part can share a relationship, such as the same picture shown twice on a
    // slide; the change is then listed once.
    for (const auto& existing : owner->second)
        if (existing == pair) return;
    owner->second.push_back(std::move(pair));
}

void OptimizableStreamImpl::writeBackPicture(ZipCompression& zip, IOptimizableImage& picture, PictureUse& use,
                                             RelationshipUpdates& updates, std::vector<RenameListEntry>& renames) {
    // A later use of a written media part (a different picture over the same part, as an object
    // preview can be) follows what was written: it must not point at a new name that no entry has.
    for (const auto& entry : renames) {
        if (entry.mediaPartName != use.mediaPartName) continue;
        if (entry.nameChanged) {
            // When writeMediaPart made this entry, the name has already been chosen, so this only
            // looks it up and the kind passed has no effect.
            const MediaRename& rename = newMediaName(zip, use.mediaPartName, picture.getResultKind());
            use.newMediaPartName = rename.newPartName;
            addRelationshipUpdate(updates, use, rename);
        }
        // Nothing is stored a second time: after a rename, the old part name no longer exists in
        // the archive to be replaced.
        return;
    }
    const bool kindChanged = picture.isKindChanged();
    if (kindChanged) {
        // Every use re-points its own relationship; the new name is chosen once per media part.
        const MediaRename& rename = newMediaName(zip, use.mediaPartName, picture.getResultKind());
        use.newMediaPartName = rename.newPartName;
        addRelationshipUpdate(updates, use, rename);
    }
    // Reached only by the first use of a media part. The new name must already be in the use,
    // because the move below takes it from there.
    writeMediaPart(zip, picture, use, kindChanged, renames);
}

void OptimizableStreamImpl::writeMediaPart(ZipCompression& zip, IOptimizableImage& picture, const PictureUse& use,
                                           bool kindChanged, std::vector<RenameListEntry>& renames) {
    // The bytes are stored under the old name before the move, since replaceEntry is given that
    // name.
    storePicture(zip, picture, use.mediaPartName);
    RenameListEntry entry{use.mediaPartName, extensionOf(use.mediaPartName), false};
    if (kindChanged) {
        movePart(zip, {use.mediaPartName, use.newMediaPartName});
        entry.extension = extensionForPictureType(picture.getResultKind());
        entry.nameChanged = true;
    }
    // Added last, so a failed store or move leaves no entry that later uses would follow.
    renames.push_back(std::move(entry));
}

// Changes the relationships by id, one owning part at a time, whereas updateRelationshipTargets
// goes by old target name across the archive.
void OptimizableStreamImpl::applyRelationshipUpdates(ZipCompression& zip, const RelationshipUpdates& updates) {
    for (const auto& [owner, pairs] : updates) {
        if (pairs.empty()) continue;
        XMLPart rels(relsPathOf(owner), zip);
        rels.applyRelationshipUpdates(pairs);
    }
}

bool partHasRelationships(ZipCompression& zip, const std::u16string& relsPartName) {
    XMLPart rels(relsPartName, zip);
    return rels.hasRelationships();
}

bool vmlDrawingHasShapes(ZipCompression& zip, const std::u16string& vmlPartName) {
    XMLPart drawing(vmlPartName, zip);
    drawing.load();
    // Searched by namespace, so the prefix used in the drawing does not matter. One shape is
    // enough.
    return xml::firstElementNS(drawing.document(), kVmlNs, u"shape") != nullptr;
}

// Finds /ppt/charts/chart1.xml but not /ppt/charts/_rels/chart1.xml.rels, where another folder
// stands between the two words.
void listChartParts(ZipCompression& zip, std::vector<std::u16string>& names) {
    listEntriesContaining(zip, u"/charts/chart", names);
}

// Takes any entry below a media folder, whatever its extension and whichever folder holds it.
void listMediaParts(ZipCompression& zip, std::vector<std::u16string>& names) {
    listEntriesContaining(zip, u"/media/", names);
}
