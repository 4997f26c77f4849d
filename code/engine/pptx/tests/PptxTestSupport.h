// Test doubles and hand-made presentation parts for the presentation tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>

#include "MemoryPackage.h"
#include "TestSupport.h"
#include "engine/package/IOptimizableStream.h"
#include "engine/picture/ICreateOptimizableImage.h"
#include "engine/settings/IProgress.h"
#include "engine/settings/ISettings.h"
#include "engine/zip/ZipWriter.h"

// Settings whose fields a test may change at any time, since each call reads the current value.
// The methods without a field return constants that hold for all tests; JPEG conversion is allowed
// and quantization is off, for instance.
struct TestSettings : ISettings {
    bool cropping = true;
    bool flatten = false;
    bool masters = true;
    bool resizing = true;
    int screenW = 1280;
    int screenH = 800;
    bool deleteCroppedAreas() const override { return cropping; }
    bool allowResizing() const override { return resizing; }
    int documentDotsPerInch() const override { return 150; }
    bool flattenEmbeddedObjects() const override { return flatten; }
    bool allowJPEGConversion() const override { return true; }
    int minimumPixelCount() const override { return 0; }
    int jpegFileQualityLevel() const override { return 7; }
    int jpegQualityLevel() const override { return 7; }
    double losslessRatioThreshold() const override { return 0.1; }
    bool reservedFlag() const override { return false; }
    bool keepMetadata() const override { return false; }
    int screenHeight() const override { return screenH; }
    int screenWidth() const override { return screenW; }
    bool optimizeImagesOnSlideMasters() const override { return masters; }
    bool allowQuantization() const override { return false; }
};

// Discards all progress reports. advance() returns false throughout, and PPTXTest::run() expects
// optimize() to succeed with that answer.
struct QuietProgress : qvng::IProgress {
    void complete() override {}
    void addWork(int, bool) override {}
    bool advance(int, bool) override { return false; }
};

// Remembers what the handlers told it.
struct RecordedImage : IOptimizableImage {
    // Set by RecordingFactory and returned unchanged as the result kind, in line with
    // isKindChanged() being false.
    std::int32_t kind = 0;
    bool losslessOnly = false;
    std::int32_t dpi = 0;
    std::vector<std::pair<QVRectangle, QVRectangle>> placements; // crop, display rectangle
    // Takes the index that addPlacement returned. An index out of range throws std::out_of_range;
    // a negative one becomes a huge unsigned value in the cast and throws as well.
    QVRectangle getCrop(std::int32_t i) const override { return placements.at(static_cast<std::size_t>(i)).first; }
    bool isCropChanged(std::int32_t) const override { return false; }
    // Placements are kept in call order and duplicates are not merged, so a test sees each use
    // that was reported. The first call returns 0.
    std::int32_t addPlacement(const QVRectangle& crop, const QVRectangle& display) override {
        placements.emplace_back(crop, display);
        return static_cast<std::int32_t>(placements.size()) - 1;
    }
    void setDotsPerInch(std::int32_t d) override { dpi = d; }
    TempFilePtr getSourceFile() const override { return nullptr; }
    // Reports success without doing any work. Together with isImproved() being false and the null
    // result file, this describes a picture with nothing to replace it.
    bool optimize(const ISettings&, qvng::IProgress&, std::int32_t*) override { return true; }
    bool isImproved() const override { return false; }
    TempFilePtr getResultFile() const override { return nullptr; }
    bool isKindChanged() const override { return false; }
    std::int32_t getResultKind() const override { return kind; }
    std::int32_t getSourceSize() const override { return 0; }
};

// Creates recording images in place of real ones. The temporary file is ignored, so no picture
// data is needed to test how pictures are discovered.
struct RecordingFactory : ICreateOptimizableImage {
    int created = 0;
    IOptimizableImage* create(std::int32_t kind, TempFilePtr, bool losslessOnly) override {
        ++created;
        // Handed out as a raw pointer that the caller has to own; RecordingPackage::addPicture
        // takes it over as a unique_ptr.
        auto* image = new RecordedImage;
        image->kind = kind;
        image->losslessOnly = losslessOnly;
        return image;
    }
};

// Stands in for the package while part handlers are tested: it keeps the pictures and the nested
// part names it is given, and the remaining calls do nothing or return fixed answers.
struct RecordingPackage : IOptimizableStream {
    std::vector<std::unique_ptr<IOptimizableImage>> pictures;
    std::vector<std::u16string> nested;
    // Takes ownership and returns the position in the list, which is the index that picture() and
    // recorded() expect.
    std::int32_t addPicture(std::unique_ptr<IOptimizableImage> p) override {
        pictures.push_back(std::move(p));
        return static_cast<std::int32_t>(pictures.size() - 1);
    }
    IOptimizableImage& picture(std::int32_t i) override { return *pictures.at(static_cast<std::size_t>(i)); }
    // The cast is unchecked, so it holds only for pictures made by RecordingFactory or otherwise
    // known to be a RecordedImage.
    RecordedImage& recorded(std::int32_t i) { return static_cast<RecordedImage&>(picture(i)); }
    // Keeps just the part name. The embedded package is not opened, so a handler can be tested
    // with a name alone.
    void addEmbeddedPackage(const NestedInfo&, const std::u16string& partName, qvng::IProgress&,
                            const SettingsMap&) override {
        nested.push_back(partName);
    }
    bool optimize(const ISettings&, qvng::IProgress&) override { return true; }
    void load() override {}
    std::int64_t itemCount() override { return 0; }
    void save() override {}
    // The value the resolution test expects for a 10 x 7.5 inch slide on the default 1280 x 800
    // screen: 800 / 7.5, rounded.
    std::int32_t dotsPerInch() override { return 107; }
    void updateRelationshipTargets(ZipCompression&) override {}
    bool hasEmbeddedObjects() override { return false; }
    bool hasFlattenedObjects() override { return false; }
};

namespace pptxfix {

// Starts with a space because part() appends it directly to the root element's name. The fragments
// below use these prefixes without declaring them, so they parse only inside such a root.
inline const std::string kNs = " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
                               " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
                               " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\""
                               " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";

// Wraps shapes in a full slide-like part; root is the local name, such as "sld". The background
// goes before the shape tree and the shapes after the tree's own group properties, as the schema
// orders them.
inline std::string part(const std::string& root, const std::string& tree, const std::string& background = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><p:" + root + kNs + "><p:cSld>" +
           background + "<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
           "<p:grpSpPr/>" + tree + "</p:spTree></p:cSld></p:" + root + ">";
}
inline std::string slide(const std::string& tree, const std::string& background = "") {
    return part("sld", tree, background);
}

// There are 914400 EMU to the inch, so 1.5 gives 1371600. Fractions of a unit are cut off, as the
// file format wants whole numbers.
inline std::string emu(double inches) { return std::to_string(static_cast<long long>(inches * 914400)); }

// The prefix applies to the outer element alone: pictures and shapes use a:xfrm, graphic frames
// p:xfrm, while the offset and extent inside stay in the a namespace.
inline std::string xfrm(const std::string& prefix, double x, double y, double cx, double cy) {
    return "<" + prefix + ":xfrm><a:off x=\"" + emu(x) + "\" y=\"" + emu(y) + "\"/><a:ext cx=\"" + emu(cx) +
           "\" cy=\"" + emu(cy) + "\"/></" + prefix + ":xfrm>";
}

// Children are placed in a coordinate space starting at 0,0 and scaled by extent over child
// extent. With extX 2 and chExtX 4, a child 2 inches wide is shown 1 inch wide.
inline std::string group(double offX, double offY, double extX, double extY, double chExtX, double chExtY,
                         const std::string& children) {
    return "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"9\" name=\"g\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr>"
           "<a:xfrm><a:off x=\"" + emu(offX) + "\" y=\"" + emu(offY) + "\"/><a:ext cx=\"" + emu(extX) + "\" cy=\"" +
           emu(extY) + "\"/><a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"" + emu(chExtX) + "\" cy=\"" + emu(chExtY) +
           "\"/></a:xfrm></p:grpSpPr>" + children + "</p:grpSp>";
}

// A p:pic showing the relationship id; fillExtra goes inside p:blipFill after the blip.
inline std::string pic(const std::string& id, const std::string& transform, const std::string& fillExtra = "",
                       const std::string& blipExtra = "", const std::string& nvPr = "<p:nvPr/>") {
    // blipExtra lands inside a:blip, where recolouring such as a:clrChange belongs. fillExtra
    // lands between the blip and the stretch, the place for a:srcRect.
    return "<p:pic><p:nvPicPr><p:cNvPr id=\"2\" name=\"Picture\"/><p:cNvPicPr/>" + nvPr +
           "</p:nvPicPr><p:blipFill><a:blip r:embed=\"" + id + "\">" + blipExtra + "</a:blip>" + fillExtra +
           "<a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr>" + transform +
           "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>";
}

// A shape filled with the picture.
inline std::string filledShape(const std::string& id, const std::string& transform, const std::string& fillExtra = "") {
    // The blip fill sits in the shape properties after the geometry and in the a namespace, unlike
    // the p:blipFill of a picture, so it exercises a different path to the same kind of
    // relationship.
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"3\" name=\"Shape\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>" + transform +
           "<a:prstGeom prst=\"ellipse\"><a:avLst/></a:prstGeom><a:blipFill><a:blip r:embed=\"" + id + "\"/>" +
           fillExtra + "<a:stretch><a:fillRect/></a:stretch></a:blipFill></p:spPr></p:sp>";
}

// The result is meant for the background argument of part() or slide(). It has no transform, since
// a background covers the whole slide.
inline std::string pictureBackground(const std::string& id, const std::string& fillExtra = "") {
    return "<p:bg><p:bgPr><a:blipFill dpi=\"0\" rotWithShape=\"1\"><a:blip r:embed=\"" + id + "\"/>" + fillExtra +
           "<a:stretch><a:fillRect/></a:stretch></a:blipFill><a:effectLst/></p:bgPr></p:bg>";
}

// A graphic frame holding an OLE object in alternate content, as PowerPoint writes it.
inline std::string oleFrame(const std::string& frameId, const std::string& rid, const std::string& spid,
                            const std::string& objectAttrs = "progId=\"Paint.Picture\"",
                            const std::string& locks = "<a:graphicFrameLocks noChangeAspect=\"1\"/>",
                            const std::string& fallbackImageId = "rId99") {
    // Both branches name the same object through rid but find their preview differently: the
    // Choice through spid, the id of a VML shape, and the Fallback through fallbackImageId in the
    // slide's relationships. The frame is 1828800 x 914400 EMU, or 2 x 1 inches, which matches the
    // 144 x 72 points of vmlShape.
    return "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"" + frameId + "\" name=\"Object " + frameId +
           "\"/><p:cNvGraphicFramePr>" + locks + "</p:cNvGraphicFramePr><p:nvPr/></p:nvGraphicFramePr>"
           "<p:xfrm><a:off x=\"914400\" y=\"457200\"/><a:ext cx=\"1828800\" cy=\"914400\"/></p:xfrm>"
           "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/presentationml/2006/ole\">"
           "<mc:AlternateContent><mc:Choice Requires=\"v\"><p:oleObj spid=\"" + spid + "\" name=\"Obj\" r:id=\"" + rid +
           "\" imgW=\"100\" imgH=\"100\" " + objectAttrs + "><p:embed/></p:oleObj></mc:Choice><mc:Fallback>"
           "<p:oleObj name=\"Obj\" r:id=\"" + rid + "\" " + objectAttrs + "><p:embed/><p:pic><p:nvPicPr>"
           "<p:cNvPr id=\"0\" name=\"\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed=\"" +
           fallbackImageId + "\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr><a:xfrm>"
           "<a:off x=\"914400\" y=\"457200\"/><a:ext cx=\"1828800\" cy=\"914400\"/></a:xfrm><a:prstGeom prst=\"rect\">"
           "<a:avLst/></a:prstGeom></p:spPr></p:pic></p:oleObj></mc:Fallback></mc:AlternateContent></a:graphicData>"
           "</a:graphic></p:graphicFrame>";
}

// spid has to equal the spid given to oleFrame for the two to be paired, and relid is looked up in
// the drawing's relationships. The v and o prefixes are not declared here, so the shape needs a
// root that declares them. imagedataExtra must begin with a space.
inline std::string vmlShape(const std::string& spid, const std::string& relid, const std::string& imagedataExtra = "",
                            const std::string& children = "") {
    return "<v:shape id=\"" + spid + "\" type=\"#_x0000_t75\" style=\"position:absolute;left:0;top:0;width:144pt;"
           "height:72pt\"><v:imagedata o:relid=\"" + relid + "\" o:title=\"\"" + imagedataExtra + "/>" + children +
           "</v:shape>";
}

// Text of an attribute of the n-th element with the local name (any namespace) in the XML, or
// "(absent)".
inline std::string attributeOf(const std::string& xml, const std::string& element, const std::string& attribute,
                               int n = 0) {
    std::size_t pos = 0;
    // n counts from 0, so the loop looks for n + 1 matches and leaves pos just behind the name of
    // the last one.
    for (int i = 0; i <= n; ++i) {
        for (;;) {
            pos = xml.find(element, pos);
            if (pos == std::string::npos) return "(absent)";
            char before = pos ? xml[pos - 1] : ' ';
            char after = pos + element.size() < xml.size() ? xml[pos + element.size()] : ' ';
            pos += element.size();
            // The neighbouring characters keep longer names out: searching for "Relationship"
            // skips "<Relationships" because an s follows. A colon in front accepts any namespace
            // prefix.
            if ((before == '<' || before == ':') && (after == ' ' || after == '/' || after == '>')) break;
        }
    }
    std::size_t end = xml.find('>', pos);
    std::string tag = xml.substr(pos, end - pos);
    // The leading space makes the whole name match, so asking for x does not find cx. The value is
    // returned as written, with entities left undecoded.
    std::string key = " " + attribute + "=\"";
    std::size_t at = tag.find(key);
    if (at == std::string::npos) return "(absent)";
    at += key.size();
    return tag.substr(at, tag.find('"', at) - at);
}

inline int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    // The search moves on by one character, so overlapping matches count too: "aa" occurs twice in
    // "aaa".
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

// PNG stores its integers with the highest byte first: 1200 becomes 00 00 04 B0. The braced list
// keeps the zero bytes, which a C string would end at.
inline std::string be32(std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
}

// One PNG chunk: length, type, data and CRC.
inline std::string pngChunk(const std::string& type, const std::string& data) {
    std::string body = type + data;
    // The CRC covers the type and the data but not the length, while the length counts the data
    // alone: 13 for IHDR and 0 for IEND.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    return be32(static_cast<std::uint32_t>(data.size())) + body + be32(static_cast<std::uint32_t>(crc));
}

// An RGB PNG: a smooth gradient, or noise, which only a lossy encoding makes small.
inline std::string png(int width, int height, bool noisy = false) {
    std::string raw;
    // The generator is seeded anew in each call, so equal arguments give equal bytes and tests can
    // compare sizes and contents between calls.
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y) {
        // Each row begins with a filter byte; 0 means that the samples are stored unfiltered. A
        // row therefore takes 1 + 3 * width bytes.
        raw.push_back('\0');
        for (int x = 0; x < width; ++x) {
            // Averages the horizontal and vertical ramps, from 0 at the top left to 254 at the
            // last pixel of a 1200 x 900 picture.
            int base = (x * 255 / width + y * 255 / height) / 2;
            // Gives -32 to 31, one value per pixel shared by its three channels. Deflate finds
            // little to repeat in this, so the noisy PNG stays large.
            int jitter = noisy ? static_cast<int>(random() % 64) - 32 : 0;
            // The channels lie 20 apart, so the picture is not grey. Clamping stops bright values
            // from wrapping round: 254 + 40 is stored as 255, not 38.
            for (int c = 0; c < 3; ++c) raw.push_back(static_cast<char>(std::clamp(base + jitter + c * 20, 0, 255)));
        }
    }
    // size goes in as the capacity of the buffer, an upper bound for this input, and comes back as
    // the length actually written. Without the resize below, the padding would end up in the IDAT
    // chunk.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string deflated(size, '\0');
    compress2(reinterpret_cast<Bytef*>(deflated.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
              static_cast<uLong>(raw.size()), 9);
    deflated.resize(size);
    // Width and height are followed by bit depth 8, colour type 2 for RGB, and zeros for the
    // compression method, filter method and no interlacing.
    std::string header = be32(static_cast<std::uint32_t>(width)) + be32(static_cast<std::uint32_t>(height)) +
                         std::string{8, 2, 0, 0, 0};
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", deflated) +
           pngChunk("IEND", "");
}

} // namespace pptxfix
