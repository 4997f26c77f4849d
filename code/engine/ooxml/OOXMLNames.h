// Namespace URIs and relationship types of the Open XML formats (transitional ECMA-376 forms).
#pragma once

namespace ooxml {

// Namespace of the elements inside .rels parts. The relationship id attributes in other parts use
// kOfficeRelationshipsNs instead.
inline constexpr char16_t kPackageRelationshipsNs[] = u"http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr char16_t kContentTypesNs[] = u"http://schemas.openxmlformats.org/package/2006/content-types";
// Namespace of the r:id attribute. PresentationPart needs it for sldId, which also carries a plain
// id attribute that is not a relationship id.
inline constexpr char16_t kOfficeRelationshipsNs[] =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr char16_t kExtendedPropertiesNs[] =
    u"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties";
inline constexpr char16_t kPresentationMLNs[] = u"http://schemas.openxmlformats.org/presentationml/2006/main";

// The kRelType strings are values of a Relationship's Type attribute. They begin with the text of
// kOfficeRelationshipsNs but are not namespaces, so they don't belong in a namespace lookup.
inline constexpr char16_t kRelTypeOfficeDocument[] =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr char16_t kRelTypeSlideMaster[] =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideMaster";
inline constexpr char16_t kRelTypeSlideLayout[] =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideLayout";
inline constexpr char16_t kRelTypeVmlDrawing[] =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing";
inline constexpr char16_t kRelTypeHeader[] = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header";
inline constexpr char16_t kRelTypeFooter[] = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer";
inline constexpr char16_t kRelTypeImage[] = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
inline constexpr char16_t kRelTypeOleObject[] =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/oleObject";

// A MIME type rather than a URI. ContentTypes folds its case for comparing but writes it exactly
// as spelled here.
inline constexpr char16_t kCustomPropertiesContentType[] =
    u"application/vnd.openxmlformats-officedocument.custom-properties+xml";

} // namespace ooxml
