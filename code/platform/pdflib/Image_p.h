// Inside the layer: what an Image holds, and how the content parser makes one.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>

#include <qpdf/QPDF.hh>

#include "platform/pdflib/Image.h"
#include "platform/pdflib/ImageCodecs_p.h"

namespace pdflib {

struct Image::Data {
    QPDF* qpdf = nullptr;        // decodes inline data and filter prefixes in scratch streams
    QPDFObjectHandle object;     // the stream, or the inline dictionary as written
    QPDFObjectHandle dictionary; // with full key names
    QPDFObjectHandle resources;  // names colour spaces of inline images
    std::string inlineData;      // between ID and EI
    bool external = false;
    // The document's image XObjects whose data this session replaced.
    std::shared_ptr<std::set<QPDFObjGen>> replaced;
    // The JPEG 2000 header once read: the attributes, the colour space and the decoded length
    // each ask for it, several times per image.
    mutable std::optional<std::optional<detail::JPXHeader>> jpxHeader;
};

struct ImageAccess {
    static Image make(std::shared_ptr<const Image::Data> data) { return Image(std::move(data)); }
};

namespace detail {

// The inline image dictionary with the abbreviations of ISO 32000 (W, BPC, CS /G, F /Fl ...)
// written out.
QPDFObjectHandle expandInlineDictionary(QPDFObjectHandle abbreviated);

} // namespace detail
} // namespace pdflib
