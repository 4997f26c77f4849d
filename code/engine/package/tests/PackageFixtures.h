// Small hand-made package parts for the package tests.
#pragma once

#include <string>

namespace fixtures {

// Builds package XML as plain strings, from whole slide and relationships parts down to single
// pictures, groups and transforms. The small pieces nest in the large ones: xfrm goes into pic,
// pic into group or slide, rel into rels. They use the a:, r: and p: prefixes without declaring
// them, so they need a root that carries kNs, as slide has. Nothing is escaped, so arguments must
// already be valid inside XML.
inline const std::string kNs =
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";

inline std::string slide(const std::string& tree) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><p:sld" + kNs + "><p:cSld><p:spTree>" + tree +
           "</p:spTree></p:cSld></p:sld>";
}

inline std::string rels(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           body + "</Relationships>";
}

// The type is the last segment of the URI, such as "image" or "package". An empty mode leaves the
// TargetMode attribute out.
inline std::string rel(const std::string& id, const std::string& type, const std::string& target,
                       const std::string& mode = "") {
    return "<Relationship Id=\"" + id + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" +
           type + "\" Target=\"" + target + "\"" + (mode.empty() ? "" : " TargetMode=\"" + mode + "\"") + "/>";
}

// EMU of an inch.
inline std::string emu(double inches) { return std::to_string(static_cast<long long>(inches * 914400)); }

// Lengths are in inches: 1.5 is written as 1371600. The prefix applies to the outer element alone.
inline std::string xfrm(const std::string& prefix, double x, double y, double cx, double cy) {
    return "<" + prefix + ":xfrm><a:off x=\"" + emu(x) + "\" y=\"" + emu(y) + "\"/><a:ext cx=\"" + emu(cx) +
           "\" cy=\"" + emu(cy) + "\"/></" + prefix + ":xfrm>";
}

// The first four numbers place the group in its parent, the last four give the coordinate space of
// its children. With extX 2 and chExtX 4, children appear at half their width.
inline std::string group(double offX, double offY, double extX, double extY, double chOffX, double chOffY,
                         double chExtX, double chExtY, const std::string& children) {
    return "<p:grpSp><p:nvGrpSpPr/><p:grpSpPr><a:xfrm><a:off x=\"" + emu(offX) + "\" y=\"" + emu(offY) +
           "\"/><a:ext cx=\"" + emu(extX) + "\" cy=\"" + emu(extY) + "\"/><a:chOff x=\"" + emu(chOffX) + "\" y=\"" +
           emu(chOffY) + "\"/><a:chExt cx=\"" + emu(chExtX) + "\" cy=\"" + emu(chExtY) +
           "\"/></a:xfrm></p:grpSpPr>" + children + "</p:grpSp>";
}

// A p:pic showing the relationship id, with extra markup inside p:blipFill and a transform.
inline std::string pic(const std::string& id, const std::string& blipExtra = "", const std::string& fillExtra = "",
                       const std::string& transform = "") {
    // blipExtra lands inside a:blip, fillExtra after it.
    return "<p:pic><p:nvPicPr><p:cNvPr id=\"2\" name=\"Picture\"/></p:nvPicPr><p:blipFill><a:blip r:embed=\"" + id +
           "\">" + blipExtra + "</a:blip>" + fillExtra + "</p:blipFill><p:spPr>" + transform + "</p:spPr></p:pic>";
}

} // namespace fixtures
