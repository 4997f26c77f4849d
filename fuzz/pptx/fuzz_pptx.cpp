// Runs the presentation part handler over arbitrary parts: the input is a slide, its VML drawing
// and its layout, separated by lines "--". The handler collects pictures, objects and placements,
// then writes crops back and replaces object frames as a save would. Seeds: fuzz/pptx/seeds.
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/errors/Exception.h"
#include "engine/package/IOptimizableStream.h"
#include "engine/picture/ICreateOptimizableImage.h"
#include "engine/pptx/PPTXSlide.h"
#include "engine/streams/TempFile.h"
#include "engine/xml/XMLPlatform.h"
#include "engine/zip/ZipCompression.h"
#include "platform/os/Files.h"
#include "support/FuzzPackageFakes.h"

namespace {

using namespace fuzzfakes;

// Builds a small presentation in memory, with fixed relationships and media around the three
// fuzzed parts, and drives PPTXSlide over it in two stages. Reading fills the lists of picture
// uses and embedded objects; writing then goes through those lists and edits the same zip. Targets
// resolve against the folder of the owning part, so ../media/image1.png from ppt/slides means the
// entry ppt/media/image1.png. These paths must stay in step with the entry names set in the entry
// point.
const char kSlideRels[] =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideLayout\""
    " Target=\"../slideLayouts/slideLayout1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\""
    " Target=\"../media/image1.png\"/>"
    "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/oleObject\""
    " Target=\"../embeddings/oleObject1.bin\"/>"
    "<Relationship Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing\""
    " Target=\"../drawings/vmlDrawing1.vml\"/></Relationships>";
// Ids are local to one part: rId1 is the image here but the layout in the slide's relationships.
const char kVmlRels[] =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\""
    " Target=\"../media/image1.png\"/></Relationships>";

// Constructed once before the first input and kept until the process exits, rather than set up
// again for each input.
const XMLPlatformUse platform;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The result has exactly three elements even when separators are missing, so the indexes below
    // hold for an empty input too.
    const std::vector<std::string> parts = splitParts(data, size, 3);

    MemoryZip zip;
    zip.entries[u"ppt/slides/slide1.xml"] = parts[0];
    zip.entries[u"ppt/drawings/vmlDrawing1.vml"] = parts[1];
    zip.entries[u"ppt/slideLayouts/slideLayout1.xml"] = parts[2];
    zip.entries[u"ppt/slides/_rels/slide1.xml.rels"] = kSlideRels;
    zip.entries[u"ppt/drawings/_rels/vmlDrawing1.vml.rels"] = kVmlRels;
    zip.entries[u"ppt/media/image1.png"] = std::string("\x89PNG\r\n\x1a\n", 8);
    zip.entries[u"ppt/embeddings/oleObject1.bin"] = "ole";

    Package package;
    Factory factory;
    std::vector<PictureUse> uses;
    std::vector<std::shared_ptr<NestedInfo>> nested;
    std::vector<EmbeddedObjectRecord> objects;
    std::vector<EmbeddedObjectRecord> second;
    try {
        {
            // The inner block destroys this reader before the writers start; what they need is
            // carried over in the lists. An Exception here skips both write loops.
            PPTXSlide slide(u"ppt/slides/slide1.xml", nullptr, nullptr, nullptr, 10, 7.5);
            slide.process(package, zip, uses, nested, objects, second, factory);
        }
        for (const PictureUse& use : uses) {
            PPTXSlide writer(use.owningPartName, nullptr, nullptr, nullptr, 0, 0);
            writer.writeCrops(zip, {{use, QVRectangle(0.1, 0, 0, 0.2)}});
        }
        // Goes from the last recorded object to the first, with a new writer for each, all working
        // on the one zip.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
            PPTXSlide writer(it->objectOwningPartName, nullptr, nullptr, nullptr, 0, 0);
            // The crop is written while the object's frame is still there, since the next call
            // replaces that frame with a picture.
            writer.writePreviewCrop(zip, *it, QVRectangle(0, 0.1, 0, 0));
            writer.replaceFrameWithPicture(zip, *it, it->previewCrop);
        }
    } catch (const Exception&) {
        // A part that does not parse, or a missing entry: a clear failure of the file.
    }
    return 0;
}
