// Runs the workbook and document part handlers over arbitrary parts: the input is a worksheet, its
// VML drawing, its DrawingML drawing and a Word document part, separated by lines "--". The sheet
// is streamed, the drawing and the document collected as a load would. Seeds: fuzz/docxlsx/seeds.
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/docx/DOCXDocument.h"
#include "engine/errors/Exception.h"
#include "engine/package/IOptimizableStream.h"
#include "engine/picture/ICreateOptimizableImage.h"
#include "engine/streams/TempFile.h"
#include "engine/xlsx/XLSXDrawing.h"
#include "engine/xlsx/XLSXWorksheet.h"
#include "engine/xml/XMLPlatform.h"
#include "engine/zip/ZipCompression.h"
#include "platform/os/Files.h"
#include "support/FuzzPackageFakes.h"

namespace {

using namespace fuzzfakes;

// Wraps finished Relationship elements, joined into one string, as a complete .rels part.
std::string rels(const std::string& body) {
    return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + body +
           "</Relationships>";
}

// The arguments go into the attributes unescaped, so they must hold no quotes or XML markup.
std::string rel(const char* id, const char* type, const char* target) {
    return std::string("<Relationship Id=\"") + id +
           "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + type + "\" Target=\"" +
           target + "\"/>";
}

// Built once before the first input and kept until exit, so all runs share it.
const XMLPlatformUse platform;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Parts 0 to 3 are read below without a check, so four entries are needed even when the input
    // has fewer separators.
    const std::vector<std::string> parts = splitParts(data, size, 4);

    MemoryZip zip;
    zip.entries[u"xl/worksheets/sheet1.xml"] = parts[0];
    zip.entries[u"xl/drawings/vmlDrawing1.vml"] = parts[1];
    zip.entries[u"xl/drawings/drawing1.xml"] = parts[2];
    zip.entries[u"word/document.xml"] = parts[3];
    // The relationships are fixed, not fuzzed: a part reaches its targets only by using these ids.
    // Targets are relative to the folder of the owning part, so "../drawings/drawing1.xml" seen
    // from xl/worksheets means xl/drawings/drawing1.xml, the entry filled from the third part.
    zip.entries[u"xl/worksheets/_rels/sheet1.xml.rels"] =
        rels(rel("rId1", "drawing", "../drawings/drawing1.xml") + rel("rId2", "vmlDrawing", "../drawings/vmlDrawing1.vml") +
             rel("rId3", "oleObject", "../embeddings/oleObject1.bin"));
    zip.entries[u"xl/drawings/_rels/vmlDrawing1.vml.rels"] = rels(rel("rId1", "image", "../media/image1.png"));
    zip.entries[u"xl/drawings/_rels/drawing1.xml.rels"] = rels(rel("rId1", "image", "../media/image1.png"));
    zip.entries[u"word/_rels/document.xml.rels"] =
        rels(rel("rId1", "image", "media/image1.png") + rel("rId2", "oleObject", "embeddings/oleObject1.bin"));
    // Just the eight-byte PNG signature, with no image data after it.
    zip.entries[u"xl/media/image1.png"] = std::string("\x89PNG\r\n\x1a\n", 8);
    zip.entries[u"word/media/image1.png"] = std::string("\x89PNG\r\n\x1a\n", 8);
    zip.entries[u"xl/embeddings/oleObject1.bin"] = "ole";
    zip.entries[u"word/embeddings/oleObject1.bin"] = "ole";

    Package package;
    Factory factory;
    SettingsMap map;
    // These lists are shared by both halves and not cleared in between, so the document adds to
    // whatever the sheet and its drawings left.
    std::vector<PictureUse> uses;
    std::vector<std::shared_ptr<NestedInfo>> nested;
    std::vector<EmbeddedObjectRecord> objects;
    std::vector<EmbeddedObjectRecord> second;
    std::vector<std::u16string> drawings;
    try {
        XLSXWorksheet sheet(u"xl/worksheets/sheet1.xml", zip, &map, nullptr);
        // Must come before the loop: it fills the list of drawing names, which starts empty, and a
        // sheet that names no drawing leaves the loop nothing to do.
        sheet.process(package, drawings, nested, objects, second, factory);
        for (const auto& name : drawings) {
            XLSXDrawing drawing(name, nullptr, nullptr);
            // An exception here also skips the drawings still to come.
            drawing.collect(package, zip, uses, nested, objects, second, factory);
        }
    } catch (const Exception&) {
        // A part that does not parse, or a missing entry: a clear failure of the file.
    }
    // A separate try block, so the document part is exercised even when the sheet or a drawing has
    // thrown. Only Exception is caught; anything else leaves the function and counts as a finding.
    try {
        DOCXDocument document(u"word/document.xml", nullptr, &map, nullptr);
        document.collect(package, zip, uses, nested, objects, second, factory);
    } catch (const Exception&) {
    }
    return 0;
}
