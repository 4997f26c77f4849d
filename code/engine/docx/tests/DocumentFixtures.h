// Hand-made parts of Word packages for the tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "OfficeTestSupport.h"

namespace wd {

using office::emu;
using office::Entries;
using office::kXml;
using office::rel;
using office::rels;

// Starts with a space so that it can follow an element name directly. The fragments below use
// these prefixes without declaring them, so they are well-formed only inside a root that carries
// this string.
inline const std::string kNs =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
    " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\""
    " xmlns:w10=\"urn:schemas-microsoft-com:office:word\"";

// The body lands inside a single paragraph, so it should consist of runs, as the builders below
// return. It is inserted without escaping. An empty body gives an empty paragraph.
inline std::string document(const std::string& body) {
    return kXml + "<w:document" + kNs + "><w:body><w:p>" + body + "</w:p><w:sectPr/></w:body></w:document>";
}

// The root name is used for both the opening and the closing tag: "hdr" gives w:hdr, and "ftr"
// turns the same markup into a footer.
inline std::string header(const std::string& body, const std::string& root = "hdr") {
    return kXml + "<w:" + root + kNs + "><w:p>" + body + "</w:p></w:" + root + ">";
}

// An inline DrawingML picture of cx x cy inches.
inline std::string drawing(const std::string& id, double cx, double cy, const std::string& fillExtra = "",
                           const std::string& blipInside = "") {
    // The size is written twice, as the extent of the inline frame and as that of the shape, and
    // both must agree: 1 inch is 914400 in each. The two extras go to different places, blipInside
    // within a:blip and fillExtra after it.
    return "<w:r><w:drawing><wp:inline><wp:extent cx=\"" + emu(cx) + "\" cy=\"" + emu(cy) +
           "\"/><wp:docPr id=\"1\" name=\"P\"/><a:graphic><a:graphicData "
           "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:nvPicPr><pic:cNvPr id=\"0\" "
           "name=\"p\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"" +
           id + "\">" + blipInside + "</a:blip>" + fillExtra +
           "<a:stretch/></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + emu(cx) +
           "\" cy=\"" + emu(cy) + "\"/></a:xfrm></pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline>"
           "</w:drawing></w:r>";
}

// The crop is raw attribute text and needs its own leading space, since it follows the title
// attribute directly.
inline std::string imagedata(const std::string& id, const std::string& crop = "") {
    return "<v:imagedata r:id=\"" + id + "\" o:title=\"\"" + crop + "/>";
}

// A VML picture: a v:shape with the style and its imagedata (or whatever inside is given).
inline std::string pict(const std::string& style, const std::string& inside) {
    return "<w:r><w:pict><v:shape id=\"s\" type=\"#_x0000_t75\" style=\"" + style + "\">" + inside +
           "</v:shape></w:pict></w:r>";
}

// The attributes name the program and may give the aspect (DrawAspect="Icon").
inline std::string oleObject(const std::string& id, const std::string& attributes = " ProgID=\"Paint.Picture\"") {
    // A default aspect is added only when the caller gives none, because an attribute that appears
    // twice makes the XML malformed. The default attributes name only the program, so they get
    // DrawAspect="Content".
    const bool aspect = attributes.find("DrawAspect") != std::string::npos;
    return "<o:OLEObject Type=\"Embed\"" + attributes + " ShapeID=\"s\"" +
           (aspect ? "" : " DrawAspect=\"Content\"") + " ObjectID=\"_1\" r:id=\"" + id + "\"/>";
}

// A w:object; its frame is a v:shape, or a v:rect when asked.
inline std::string object(const std::string& objectId, const std::string& previewId, const std::string& style,
                          const std::string& attributes = " ProgID=\"Paint.Picture\"", bool rect = false) {
    const std::string shape = rect ? "v:rect" : "v:shape";
    // The frame and the OLE element are siblings, tied together by the shape id "s", which
    // oleObject repeats as ShapeID. The preview and the object data use separate relationship ids.
    return "<w:r><w:object><" + shape + " id=\"s\" style=\"" + style + "\">" + imagedata(previewId) + "</" + shape +
           ">" + oleObject(objectId, attributes) + "</w:object></w:r>";
}

// An object in a w:pict, with a w10:wrap of the type when one is given.
inline std::string pictObject(const std::string& objectId, const std::string& previewId, const std::string& style,
                              const std::string& wrap) {
    // The wrap element sits inside the shape, after the image. With an empty wrap it is left out
    // entirely rather than written with an empty type.
    return "<w:r><w:pict><v:shape id=\"s\" style=\"" + style + "\">" + imagedata(previewId) +
           (wrap.empty() ? "" : "<w10:wrap type=\"" + wrap + "\"/>") + "</v:shape>" + oleObject(objectId) +
           "</w:pict></w:r>";
}

inline std::string contentTypes() {
    // The main document needs an override because its extension would otherwise give it the plain
    // XML type. Header, footer and chart parts have none and fall back to that default.
    return office::contentTypes(
        "<Default Extension=\"bin\" ContentType=\"application/vnd.openxmlformats-officedocument.oleObject\"/>"
        "<Default Extension=\"xlsx\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet\"/>"
        "<Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>");
}

// The order of the entries matters to callers: tests edit the content types as entry 0 and the
// package relationships as entry 1, and remove the document's relationships as the last entry.
inline Entries package(const std::string& documentBody, const std::string& documentRels) {
    return {{"[Content_Types].xml", contentTypes()},
            {"_rels/.rels", rels(rel("rId1", "officeDocument", "word/document.xml"))},
            {"word/document.xml", document(documentBody)},
            {"word/_rels/document.xml.rels", rels(documentRels)}};
}

} // namespace wd
