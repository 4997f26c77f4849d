// What the three package drivers share under their own part handling: paths, settings and
// progress, the lists the part handlers fill while a driver loads, the result flags, and the save
// operations on the package's zip (media names and new picture names, storing and moving parts,
// the pictures that are not written back, content types of new extensions, the embedded
// workbooks of charts, relationship updates collected per owning part, and the save through a
// copy of the source).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/package/EmbeddedObjectRecord.h"
#include "engine/package/NestedInfo.h"
#include "engine/package/OptimizableStream.h"
#include "engine/package/PictureUse.h"

// A chart whose embedded data is a workbook part.
struct ChartWorkbook {
    std::u16string chartPartName;
    std::u16string relsPartName;
    std::u16string relationshipId;
    std::u16string workbookPartName;
};

// One media part written by a driver's save.
struct RenameListEntry {
    std::u16string mediaPartName;  // as loaded
    std::u16string extension;      // of the content now stored, with its dot
    bool nameChanged = false;
};

// The new name of a media part whose picture changed format, and the relationship update that
// points a relationship at it: the new extension (".jpeg") when only the extension changed,
// otherwise the new file name.
struct MediaRename {
    std::u16string newPartName;
    std::u16string relationshipUpdate;
};

class ICreateOptimizableImage;
class OptimizableImageFactory;

class OptimizableStreamImpl : public OptimizableStream {
public:
    // Runs the new-Office-version check on the source unless the package is encrypted or
    // allowNewVersion is set (NewVersionException; zip failures pass).
    OptimizableStreamImpl(std::u16string sourcePath, std::u16string outputPath, const ISettings& settings,
                          qvng::IProgress& progress, bool allowNewVersion);
    // A driver's form: the settings of the package kind from the map, which is kept for the part
    // handlers. Fails with std::out_of_range "invalid map<K, T> key" when the map has no adapter
    // for the kind, before the version check.
    OptimizableStreamImpl(std::u16string sourcePath, std::u16string outputPath, std::int32_t packageKind,
                          const SettingsMap& settingsMap, qvng::IProgress& progress, bool allowNewVersion);

    bool hasEmbeddedObjects() override { return hasEmbeddedObjects_; }
    bool hasFlattenedObjects() override { return hasFlattenedObjects_; }
    bool isEncryptedPackage() override;

    // Reads the media entry names on the first call; sets the image counter to the highest
    // "image" number among them (and the names chosen since) and returns it.
    std::int32_t listMediaEntries(ZipCompression& zip);
    // Some media entry name contains the text (case-sensitive).
    bool mediaNameInUse(const std::u16string& text) const;
    // "image" + the image counter raised by one.
    std::u16string nextImageBaseName();
    // The picture's result file becomes the content of the media part.
    void storePicture(ZipCompression& zip, IOptimizableImage& picture, const std::u16string& mediaPartName);
    // Renames the entry and records the rename; an old name already recorded keeps its first new name.
    void movePart(ZipCompression& zip, const std::pair<std::u16string, std::u16string>& names);
    // Every use of every picture that some use shows with a colour change.
    void buildSkipSet(std::set<std::int32_t>& skip) const;
    // Declares the picture extensions that renamed media parts now have; saves the content types
    // only when something was added.
    void addContentTypesForRenames(ZipCompression& zip, const std::vector<RenameListEntry>& renames);
    // Charts whose external data is an ".xlsx" part (extension compared without case).
    void collectChartWorkbooks(ZipCompression& zip, std::vector<ChartWorkbook>& workbooks);
    // Detaches and deletes the workbook of every chart in the chart workbook list.
    void removeChartWorkbooks(ZipCompression& zip);
    // Whether the package still has objects a user would see as embedded: one that is neither
    // kept as an object nor shown as an icon, or a chart workbook.
    bool embeddedObjectsRemain() const;

    // The new name of a media part whose picture becomes the result kind. Chosen at the first
    // call for the media part in one save; later calls return the same answer. The name never
    // collides with an entry of the package or a name chosen before: it keeps the old name with
    // the new extension when that is free, otherwise it takes the next "image" number; every
    // chosen name joins the media entry list. Call listMediaEntries first.
    const MediaRename& newMediaName(ZipCompression& zip, const std::u16string& mediaPartName,
                                    std::int32_t resultKind);

    // The factory load makes pictures with; the package's own when none is set. Not owned.
    void setPictureFactory(ICreateOptimizableImage* factory) { pictureFactory_ = factory; }

    const std::u16string& sourcePath() const { return sourcePath_; }
    const std::u16string& outputPath() const { return outputPath_; }
    const std::vector<PictureUse>& pictureUses() const { return pictureUses_; }
    const std::vector<std::u16string>& mediaEntries() const { return mediaEntries_; }
    std::int32_t imageCounter() const { return imageCounter_; }

protected:
    // Per owning part, the (relationship id, new extension or file name) pairs to apply.
    using RelationshipUpdates =
        std::vector<std::pair<std::u16string, std::vector<std::pair<std::u16string, std::u16string>>>>;

    // The budget the package's load charges: the one set, or one of the source file's size.
    const ExpansionBudget& packageBudget();
    // The part the root relationships name as the office document; a ZipException naming the
    // missing kind of part ("document", "workbook", ...) and the source when there is none.
    std::u16string officeDocumentPart(ZipCompression& zip, const std::u16string& partKind) const;
    // The factory set for tests, otherwise the package's own.
    ICreateOptimizableImage& pictureFactory(OptimizableImageFactory& own) const;

    // Saves into a temporary copy of the source: media entries listed, the embedded-objects flag
    // set, then the driver's own writes, content types of renamed pictures, nested packages; a
    // second pass updates relationship targets of renamed parts; the copy goes to the output path.
    void saveThroughCopy(const std::function<void(ZipCompression& zip, std::vector<RenameListEntry>& renames)>& writeParts);
    // Writes back every improved picture use outside the skip set (the uses of recoloured pictures
    // and the ones given), relationship updates deferred; returns the indexes of the uses written.
    std::vector<std::size_t> writeBackImprovedUses(ZipCompression& zip, RelationshipUpdates& updates,
                                                   std::vector<RenameListEntry>& renames,
                                                   const std::set<std::int32_t>& skipAlso = {});
    // A media part is written once, by its first improved use; a picture that changed format moves
    // its part to the new name and every use re-points its own relationship (recorded in updates).
    void writeBackPicture(ZipCompression& zip, IOptimizableImage& picture, PictureUse& use,
                          RelationshipUpdates& updates, std::vector<RenameListEntry>& renames);
    // Stores the picture's result as the use's media part, moves the part to its new name when the
    // picture changed kind, and records the part written.
    void writeMediaPart(ZipCompression& zip, IOptimizableImage& picture, const PictureUse& use, bool kindChanged,
                        std::vector<RenameListEntry>& renames);
    // Applies the updates to the relationships part of every owner that has any.
    static void applyRelationshipUpdates(ZipCompression& zip, const RelationshipUpdates& updates);

    std::u16string sourcePath_;
    std::u16string outputPath_;
    const ISettings* settings_;
    qvng::IProgress* progress_;
    std::vector<PictureUse> pictureUses_;
    std::vector<std::shared_ptr<NestedInfo>> nestedInfos_;
    std::vector<EmbeddedObjectRecord> objects_;
    std::vector<EmbeddedObjectRecord> secondObjects_;
    std::vector<std::u16string> mediaEntries_;
    std::vector<ChartWorkbook> chartWorkbooks_;
    std::int32_t imageCounter_ = 0;
    bool hasEmbeddedObjects_ = false;
    bool hasFlattenedObjects_ = false;
    const SettingsMap* settingsMap_ = nullptr;

private:
    static void addRelationshipUpdate(RelationshipUpdates& updates, const PictureUse& use, const MediaRename& rename);

    ICreateOptimizableImage* pictureFactory_ = nullptr;
    bool mediaEntriesRead_ = false;
    std::map<std::u16string, MediaRename> mediaRenames_;
};

// The relationships part has at least one relationship.
bool partHasRelationships(ZipCompression& zip, const std::u16string& relsPartName);
// The VML drawing part holds at least one v:shape.
bool vmlDrawingHasShapes(ZipCompression& zip, const std::u16string& vmlPartName);
// Entry names holding "/charts/chart", respectively "/media/", in archive order.
void listChartParts(ZipCompression& zip, std::vector<std::u16string>& names);
void listMediaParts(ZipCompression& zip, std::vector<std::u16string>& names);
