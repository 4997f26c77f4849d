/*
 * Runs ObjectFlattener over an in-memory presentation with two embedded objects, then checks what
 * it asked of its host and what is left in the package. The fixture builds the parts, one fake
 * picture per object and the matching records; a test alters records or picture flags before
 * calling the flattener. RecordingHost lists the calls in order and also edits the drawing, so the
 * flattener's own clean-up works on a package in the state a conversion leaves. The picture fakes
 * do no image work and only answer with preset flags and crops.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "MemoryPackage.h"
#include "engine/flatten/ObjectFlattening.h"
#include "engine/ooxml/PartNames.h"
#include "engine/ooxml/XMLPart.h"
#include "engine/package/IOptimizableStream.h"
#include "engine/picture/IOptimizableImage.h"
#include "engine/vml/VMLDrawingPart.h"

namespace {

// The defaults describe an improved picture with an unchanged crop, so a test sets only the flag
// it varies. The crop getters ignore their index: every placement of a picture gets the same
// answer.
struct FakeImage : IOptimizableImage {
    bool improved = true;
    bool cropChanged = false;
    QVRectangle crop;
    QVRectangle getCrop(std::int32_t) const override { return crop; }
    bool isCropChanged(std::int32_t) const override { return cropChanged; }
    std::int32_t addPlacement(const QVRectangle&, const QVRectangle&) override { return 0; }
    void setDotsPerInch(std::int32_t) override {}
    TempFilePtr getSourceFile() const override { return nullptr; }
    bool optimize(const ISettings&, qvng::IProgress&, std::int32_t*) override { return true; }
    bool isImproved() const override { return improved; }
    TempFilePtr getResultFile() const override { return nullptr; }
    bool isKindChanged() const override { return false; }
    std::int32_t getResultKind() const override { return kPNG; }
    std::int32_t getSourceSize() const override { return 0; }
};

// Owns the pictures. The index addPicture returns is what a record holds as pictureIndex, so
// pictures have to be added in record order.
struct FakePackage : IOptimizableStream {
    std::vector<std::unique_ptr<IOptimizableImage>> pictures;
    std::int32_t addPicture(std::unique_ptr<IOptimizableImage> p) override {
        pictures.push_back(std::move(p));
        return static_cast<std::int32_t>(pictures.size() - 1);
    }
    IOptimizableImage& picture(std::int32_t i) override { return *pictures.at(static_cast<std::size_t>(i)); }
    void addEmbeddedPackage(const NestedInfo&, const std::u16string&, qvng::IProgress&, const SettingsMap&) override {}
    bool optimize(const ISettings&, qvng::IProgress&) override { return true; }
    void load() override {}
    std::int64_t itemCount() override { return 0; }
    void save() override {}
    std::int32_t dotsPerInch() override { return 96; }
    void updateRelationshipTargets(ZipCompression&) override {}
    bool hasEmbeddedObjects() override { return false; }
    bool hasFlattenedObjects() override { return false; }
};

// Does what the presentation driver does for the part of an object, and notes every call.
struct RecordingHost : IObjectFlatteningHost {
    // The fixture's own package, not a copy: removals made by the host are visible to the
    // flattener and to the assertions.
    MemoryPackage& zip;
    std::vector<std::string> calls;
    explicit RecordingHost(MemoryPackage& z) : zip(z) {}

    // Leaves the package alone. The text names the owning part and relationship id as well as the
    // media, which is how a test tells a converted object's picture (via the slide) from a kept
    // preview (via the drawing).
    void writeBackPicture(IOptimizableImage&, PictureUse& use) override {
        calls.push_back("store " + narrow(use.mediaPartName) + " via " + narrow(use.owningPartName) + "#" +
                        narrow(use.relationshipId));
    }
    // Takes out the shape and its image relationship, but leaves the object's relationship, its
    // embedded file and a drawing without shapes in place. When a test finds those changed or
    // gone, that is the flattener's work.
    void replaceFrameWithPicture(const EmbeddedObjectRecord& r, const QVRectangle& crop) override {
        calls.push_back("replace " + narrow(r.frameName) + " crop " + std::to_string(crop.left));
        VMLDrawingPart vml;
        vml.load(zip, r.preview.owningPartName);
        vml.removeShape(r);
        vml.save();
        XMLPart rels(relsPathOf(r.preview.owningPartName), zip);
        rels.removeRelationship(r.preview.relationshipId);
    }
    // Notes the top edge, where replaceFrameWithPicture notes the left one. Both fixture pictures
    // have top 0.2, so only the frame name tells two of these entries apart.
    void writePreviewCrop(const EmbeddedObjectRecord& r, const QVRectangle& crop) override {
        calls.push_back("crop " + narrow(r.frameName) + " " + std::to_string(crop.top));
    }
};

const std::u16string kSlide = u"ppt/slides/slide1.xml";
const std::u16string kSlideRels = u"ppt/slides/_rels/slide1.xml.rels";
const std::u16string kVml = u"ppt/drawings/vmlDrawing1.vml";
const std::u16string kVmlRels = u"ppt/drawings/_rels/vmlDrawing1.vml.rels";

class ObjectFlatteningTest : public ::testing::Test {
protected:
    MemoryPackage zip;
    FakePackage package;
    // Has to stay below zip: members are constructed in declaration order, and the host binds a
    // reference to it.
    RecordingHost host{zip};
    std::vector<EmbeddedObjectRecord> records;

    // The slide and the drawing number their relationships separately, and the ids overlap: rId2
    // is the first object on the slide but the second picture in the drawing. An id looked up in
    // the wrong part therefore gives a visibly different result.
    void SetUp() override {
        zip.put(kSlideRels, relsXml(relXml("rId2", "oleObject", "../embeddings/oleObject1.bin") +
                                    relXml("rId3", "oleObject", "../embeddings/oleObject2.bin") +
                                    relXml("rId9", "vmlDrawing", "../drawings/vmlDrawing1.vml")));
        zip.put(u"ppt/embeddings/oleObject1.bin", "ole1");
        zip.put(u"ppt/embeddings/oleObject2.bin", "ole2");
        zip.put(kVml, vmlXml("<v:shape id=\"s1\"><v:imagedata o:relid=\"rId1\"/></v:shape>"
                             "<v:shape id=\"s2\"><v:imagedata o:relid=\"rId2\"/></v:shape>"));
        zip.put(kVmlRels, relsXml(relXml("rId1", "image", "../media/image1.png") +
                                  relXml("rId2", "image", "../media/image2.png")));
        zip.put(u"ppt/media/image1.png", "png1");
        zip.put(u"ppt/media/image2.png", "png2");
        for (int i = 0; i < 2; ++i) {
            auto image = std::make_unique<FakeImage>();
            // The left edge is 0.1 for the first picture and 0.2 for the second, so a recorded
            // crop shows which picture it came from. std::to_string prints six decimals, hence
            // "0.200000" in the expected calls.
            image->crop = QVRectangle(0.1 * (i + 1), 0.2, 0, 0);
            package.addPicture(std::move(image));
            EmbeddedObjectRecord r;
            std::string n = std::to_string(i + 1);
            r.frameName = u"frame" + std::u16string(n.begin(), n.end());
            r.zOrder = i;
            r.shapeId = i == 0 ? u"s1" : u"s2";
            r.objectOwningPartName = kSlide;
            r.objectRelationshipId = i == 0 ? u"rId2" : u"rId3";
            r.objectTarget = u"ppt/embeddings/oleObject" + std::u16string(n.begin(), n.end()) + u".bin";
            r.preview.mediaPartName = u"ppt/media/image" + std::u16string(n.begin(), n.end()) + u".png";
            r.preview.relationshipId = i == 0 ? u"rId1" : u"rId2";
            r.preview.owningPartName = kVml;
            r.preview.pictureType = IOptimizableImage::kPNG;
            r.preview.pictureIndex = i;
            r.previewTargetText = u"../media/image" + std::u16string(n.begin(), n.end()) + u".png";
            // The values only need to be present; IneligibleObjectsAreNotConverted clears one of
            // them to make an object unfit for conversion.
            r.offsetX = r.offsetY = r.extentCx = r.extentCy = u"100";
            records.push_back(r);
        }
    }
    // The cast holds because SetUp puts nothing but FakeImage objects into the package.
    FakeImage& image(int i) { return static_cast<FakeImage&>(package.picture(i)); }
    // Opens the relationships part anew on each call, so the answer reflects the package after
    // flattening. An id that is gone gives an empty text.
    std::u16string slideTarget(const std::u16string& id) {
        XMLPart rels(kSlideRels, zip);
        return rels.rawTargetForId(id);
    }
};

// Both objects are converted, but only the first picture is improved, so there are two
// replacements and one store. The slide's rId2 and rId3 keep their ids and change target from
// embedded file to picture. With both shapes removed, the drawing, its relationships and the
// slide's link to it go too.
TEST_F(ObjectFlatteningTest, PlainObjectsBecomePicturesAndTheEmptyDrawingGoes) {
    image(1).improved = false;
    ObjectFlattener flattener(zip, package, host);
    EXPECT_TRUE(flattener.flatten(records));

    EXPECT_EQ(host.calls, (std::vector<std::string>{"replace frame2 crop 0.200000", "replace frame1 crop 0.100000",
                                                   "store ppt/media/image1.png via ppt/slides/slide1.xml#rId2"}))
        << "last record first; the converted picture uses the object's relationship";
    EXPECT_EQ(slideTarget(u"rId2"), u"../media/image1.png");
    EXPECT_EQ(slideTarget(u"rId3"), u"../media/image2.png");
    EXPECT_FALSE(zip.has(u"ppt/embeddings/oleObject1.bin"));
    EXPECT_FALSE(zip.has(u"ppt/embeddings/oleObject2.bin"));
    EXPECT_FALSE(zip.has(kVml));
    EXPECT_FALSE(zip.has(kVmlRels));
    EXPECT_TRUE(slideTarget(u"rId9").empty()) << "the slide no longer points at the deleted drawing";
    EXPECT_TRUE(zip.has(u"ppt/media/image1.png"));
}

// Only the second object is converted; shape s1 still needs the drawing, so the drawing survives.
// The kept preview is stored through the drawing's own rId1. Its recorded crop of 0.2 comes from
// the picture, since the record's previewCrop was emptied.
TEST_F(ObjectFlatteningTest, ObjectsThatStayKeepTheirPartsAndShapes) {
    records[0].keepAsObject = true;  // say, a recoloured shape
    records[0].previewCrop = QVRectangle();
    image(0).cropChanged = true;
    ObjectFlattener flattener(zip, package, host);
    EXPECT_TRUE(flattener.flatten(records));

    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"replace frame2 crop 0.200000",
                                        "store ppt/media/image2.png via ppt/slides/slide1.xml#rId3",
                                        "store ppt/media/image1.png via ppt/drawings/vmlDrawing1.vml#rId1",
                                        "crop frame1 0.200000"}));
    EXPECT_TRUE(zip.has(u"ppt/embeddings/oleObject1.bin"));
    EXPECT_FALSE(zip.has(u"ppt/embeddings/oleObject2.bin"));
    EXPECT_TRUE(zip.has(kVml));
    EXPECT_EQ(slideTarget(u"rId9"), u"../drawings/vmlDrawing1.vml");
    VMLDrawingPart vml;
    vml.load(zip, kVml);
    EXPECT_EQ(vml.shapeCount(), 1);
    EXPECT_NE(vml.findShape(u"s1"), nullptr);
}

// Each record fails for a different reason: one is shown as an icon, the other lacks a height. The
// false result means nothing was converted, yet the host is still called twice, which fits one
// write-back for each improved preview.
TEST_F(ObjectFlatteningTest, IneligibleObjectsAreNotConverted) {
    records[0].shownAsIcon = true;
    records[1].extentCy.clear();
    ObjectFlattener flattener(zip, package, host);
    EXPECT_FALSE(flattener.flatten(records));
    EXPECT_EQ(host.calls.size(), 2u);
    EXPECT_TRUE(zip.has(u"ppt/embeddings/oleObject1.bin"));
    EXPECT_TRUE(zip.has(u"ppt/embeddings/oleObject2.bin"));
    EXPECT_EQ(slideTarget(u"rId2"), u"../embeddings/oleObject1.bin");
}

TEST_F(ObjectFlatteningTest, PreviewWithoutPictureUsesTheVMLCropAndAPreviewElsewhereIsReachedFromTheRoot) {
    records.resize(1);
    records[0].preview.pictureType = IOptimizableImage::kNotRecognised;
    records[0].previewCrop = QVRectangle(0.5, 0, 0, 0);
    records[0].previewTargetText = u"image1.png";
    records[0].preview.mediaPartName = u"ppt/drawings/image1.png";
    ObjectFlattener flattener(zip, package, host);
    flattener.flatten(records);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"replace frame1 crop 0.500000"}));
    EXPECT_EQ(slideTarget(u"rId2"), u"/ppt/drawings/image1.png");
}

// The first picture counts as improved too, so its absence from the calls is due to the acrobat
// flag alone. In the second pass cropChanged is still true: without an improvement, even a changed
// crop is not written.
TEST_F(ObjectFlatteningTest, PreviewWriteBackWithoutFlattening) {
    records[0].acrobat = true;
    image(1).cropChanged = true;
    ObjectFlattener flattener(zip, package, host);
    flattener.writeBackPreviews(records);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"store ppt/media/image2.png via ppt/drawings/vmlDrawing1.vml#rId2",
                                                   "crop frame2 0.200000"}))
        << "a PDF object's preview stays as it was";
    // The host only appends, so the first pass has to be cleared before the second is judged.
    host.calls.clear();
    image(1).improved = false;
    flattener.writeBackPreviews(records);
    EXPECT_TRUE(host.calls.empty()) << "a picture that is not improved leaves media and shape alone";
    EXPECT_TRUE(zip.has(u"ppt/embeddings/oleObject1.bin"));
}

} // namespace
