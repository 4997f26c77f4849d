// Hand-made parts of workbook packages for the tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "OfficeTestSupport.h"

namespace wb {

using office::emu;
using office::Entries;
using office::kXml;
using office::rel;
using office::rels;

// Covers the workbook part and the extensions of VML drawings, OLE objects and embedded Word
// documents, which tests add to the basic package.
inline std::string contentTypes() {
    return office::contentTypes(
        "<Default Extension=\"vml\" ContentType=\"application/vnd.openxmlformats-officedocument.vmlDrawing\"/>"
        "<Default Extension=\"bin\" ContentType=\"application/vnd.openxmlformats-officedocument.oleObject\"/>"
        "<Default Extension=\"docx\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>");
}

inline std::string rootRels() { return rels(rel("rId1", "officeDocument", "xl/workbook.xml")); }

// A workbook whose sheets are rId1..rIdN.
inline std::string workbook(int sheets) {
    // The ids must agree with those package() writes into the workbook's relationships: sheet 2 is
    // S2 with r:id rId2.
    std::string list;
    for (int i = 1; i <= sheets; ++i)
        list += "<sheet name=\"S" + std::to_string(i) + "\" sheetId=\"" + std::to_string(i) + "\" r:id=\"rId" +
                std::to_string(i) + "\"/>";
    return kXml +
           "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>" +
           list + "</sheets></workbook>";
}

// Starts with a space because it is placed straight after the element name. The mc prefix is
// needed by alternateOleObject, whose markup would not be namespace-valid without it.
inline const std::string kSheetNs =
    " xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";

// The body goes in unchecked after the cell data, so a test can pass unbalanced markup to get a
// broken sheet.
inline std::string sheet(const std::string& body) {
    return kXml + "<worksheet" + kSheetNs + "><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>" +
           body + "</worksheet>";
}

// The extra text is raw attributes and must begin with a space, as in " dvAspect=...". The fixed
// progId matches none of the icon or Acrobat cases of XLSXWorksheet.
inline std::string oleObject(const std::string& id, int shapeId, const std::string& extra = "") {
    return "<oleObject progId=\"Paint.Picture\" shapeId=\"" + std::to_string(shapeId) + "\" r:id=\"" + id + "\"" +
           extra + "/>";
}

// The form Excel writes: the object under Choice (with its properties) and again under Fallback.
inline std::string alternateOleObject(const std::string& id, int shapeId, const std::string& extra = "") {
    // Both copies carry the same relationship and shape id, so a scan reports two elements and
    // only the Fallback one becomes a record.
    return "<mc:AlternateContent><mc:Choice Requires=\"x14\">" + oleObject(id, shapeId, extra) +
           "</mc:Choice><mc:Fallback>" + oleObject(id, shapeId, extra) + "</mc:Fallback></mc:AlternateContent>";
}

inline std::string xfrm(double x, double y, double cx, double cy) {
    return "<a:xfrm><a:off x=\"" + emu(x) + "\" y=\"" + emu(y) + "\"/><a:ext cx=\"" + emu(cx) + "\" cy=\"" + emu(cy) +
           "\"/></a:xfrm>";
}

inline std::string blip(const std::string& id, const std::string& inside = "") {
    return "<a:blip r:embed=\"" + id + "\">" + inside + "</a:blip>";
}

// fillExtra lands between the blip and the stretch, the place the schema gives a:srcRect;
// blipInside lands within the blip, where colour effects go. The transform is a whole a:xfrm
// element, as xfrm() returns.
inline std::string pic(const std::string& id, const std::string& transform, const std::string& fillExtra = "",
                       const std::string& blipInside = "") {
    return "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"2\" name=\"P\"/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill>" +
           blip(id, blipInside) + fillExtra + "<a:stretch/></xdr:blipFill><xdr:spPr>" + transform +
           "</xdr:spPr></xdr:pic>";
}

// The fill is a:blipFill directly inside spPr, the form the second pass of XLSXDrawing accepts,
// and the transform sits beside it in the same spPr.
inline std::string filledShape(const std::string& id, const std::string& transform) {
    return "<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"3\" name=\"S\"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr>" + transform +
           "<a:blipFill>" + blip(id) + "<a:stretch/></a:blipFill></xdr:spPr></xdr:sp>";
}

// The last four numbers are the children's coordinate space, mapped onto the first four. With x
// 50, cx 200, chx 0 and chcx 400, a child at x 100 lands at 50 + 100 * 200 / 400 = 100, at half
// its width.
inline std::string group(double x, double y, double cx, double cy, double chx, double chy, double chcx, double chcy,
                         const std::string& children) {
    return "<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id=\"9\" name=\"G\"/><xdr:cNvGrpSpPr/></xdr:nvGrpSpPr><xdr:grpSpPr>"
           "<a:xfrm><a:off x=\"" +
           emu(x) + "\" y=\"" + emu(y) + "\"/><a:ext cx=\"" + emu(cx) + "\" cy=\"" + emu(cy) + "\"/><a:chOff x=\"" +
           emu(chx) + "\" y=\"" + emu(chy) + "\"/><a:chExt cx=\"" + emu(chcx) + "\" cy=\"" + emu(chcy) +
           "\"/></a:xfrm></xdr:grpSpPr>" + children + "</xdr:grpSp>";
}

// The cell range is the same whatever the content, so it says nothing about a picture's size; the
// tested rectangles come from the transforms inside.
inline std::string anchor(const std::string& content) {
    return "<xdr:twoCellAnchor><xdr:from><xdr:col>0</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>0</xdr:row>"
           "<xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>3</xdr:col><xdr:colOff>0</xdr:colOff>"
           "<xdr:row>3</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>" +
           content + "<xdr:clientData/></xdr:twoCellAnchor>";
}

// Declares the xdr, a and r prefixes that the picture, shape, group and anchor fragments rely on;
// they do not parse as namespace-aware XML on their own.
inline std::string drawing(const std::string& anchors) {
    return kXml +
           "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
           "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
           anchors + "</xdr:wsDr>";
}

// A VML shape of an object: position and size in points, the preview through o:relid.
inline std::string vmlShape(int shapeId, double left, double top, double width, double height,
                            const std::string& relid, const std::string& crop = "") {
    auto pt = [](double v) { return std::to_string(v) + "pt"; };
    // shapeId must equal the one given to oleObject, since the sheet finds its shape by this id.
    // The relid is looked up in the VML part's own relationships, not the sheet's. The crop text
    // is raw attributes with a leading space. Sizes print with six decimals, so 10 becomes
    // 10.000000pt.
    return "<v:shape id=\"_x0000_s" + std::to_string(shapeId) + "\" type=\"#_x0000_t75\" style=\"position:absolute;"
           "margin-left:" + pt(left) + ";margin-top:" + pt(top) + ";width:" + pt(width) + ";height:" + pt(height) +
           "\"><v:imagedata o:relid=\"" + relid + "\"" + crop + "/><x:ClientData ObjectType=\"Pict\"/></v:shape>";
}

inline std::string vml(const std::string& shapes) {
    return "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
           "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" "
           "data=\"1\"/></o:shapelayout>" +
           shapes + "</xml>";
}

// The entries every workbook package has, with one sheet per body.
inline Entries package(const std::vector<std::string>& sheetBodies) {
    // Sheet relationships, drawings, media and embedded files are not included; a test that refers
    // to them appends those entries itself.
    Entries entries{{"[Content_Types].xml", contentTypes()}, {"_rels/.rels", rootRels()}};
    const int count = static_cast<int>(sheetBodies.size());
    entries.emplace_back("xl/workbook.xml", workbook(count));
    std::string list;
    // Targets are relative to the xl folder, so worksheets/sheet1.xml names the entry
    // xl/worksheets/sheet1.xml added below.
    for (int i = 1; i <= count; ++i) list += rel("rId" + std::to_string(i), "worksheet", "worksheets/sheet" + std::to_string(i) + ".xml");
    entries.emplace_back("xl/_rels/workbook.xml.rels", rels(list));
    for (int i = 1; i <= count; ++i)
        entries.emplace_back("xl/worksheets/sheet" + std::to_string(i) + ".xml", sheet(sheetBodies[static_cast<std::size_t>(i - 1)]));
    return entries;
}

} // namespace wb
