/*
 * Puts a property into a document by editing its XMP packet as UTF-16 text and then setting the
 * value through the library. write() empties a same-named Info entry first; for a new property it
 * fetches the packet, inserts the container if needed and the schema entry, and hands the packet
 * back before the value is set. A step that fails ends the write with false but does not undo the
 * earlier steps, so the caller must then drop the document instead of saving it.
 */
#include "qvpdf/qvpdftag/QVPDFMetadataWriter.h"

#include "platform/pdflib/Document.h"
#include "platform/pdflib/Error.h"
#include "qvpdf/qvpdftag/QVPDFTag.h"
#include "qvpdf/session/DocumentQueries.h"
#include "utils/TextConversion.h"

namespace {

// The namespaces of PDF/A extension schemas (ISO 19005-1).
constexpr const char16_t* kExtensionNamespace = u"http://www.aiim.org/pdfa/ns/extension/";
constexpr const char16_t* kSchemaNamespace = u"http://www.aiim.org/pdfa/ns/schema#";
constexpr const char16_t* kPropertyNamespace = u"http://www.aiim.org/pdfa/ns/property#";

constexpr std::u16string_view kSchemasOpen = u"<pdfaExtension:schemas>";
constexpr std::u16string_view kSchemasClose = u"</pdfaExtension:schemas>";
constexpr std::u16string_view kBagClose = u"</rdf:Bag>";

std::u16string spaces(int n) {
    return std::u16string(static_cast<std::size_t>(n), u' ');
}

bool ensureSchemasContainer(std::u16string& packet) {
    if (packet.find(kSchemasOpen) != std::u16string::npos &&
        packet.find(kSchemasClose) != std::u16string::npos)
        return true;
    // The match is exact, CRLF included. Without it the packet stays as it was and the caller gets
    // false.
    const std::size_t at = packet.find(u"</rdf:RDF>\r\n</x:xmpmeta>");
    if (at == std::u16string::npos)
        return false;
    packet.insert(at, QVPDFMetadataWriter::schemasDescriptionText());
    return true;
}

// Before the "</rdf:Bag>" that closes the schemas container. Only white space may lie between
// the two, whatever the line ends and indentation the packet was written with.
bool insertSchemaEntry(std::u16string& packet) {
    const std::size_t close = packet.find(kSchemasClose);
    if (close == std::u16string::npos)
        return false;
    // The search runs backwards from the container's end, so it finds the container's own bag and
    // not one that closes earlier.
    const std::size_t bag = packet.rfind(kBagClose, close);
    if (bag == std::u16string::npos)
        return false;
    // In "</rdf:Bag><rdf:Seq/></pdfaExtension:schemas>" the loop meets "<" right after the bag and
    // refuses, because that bag may not be the one holding the schema entries.
    for (std::size_t i = bag + kBagClose.size(); i < close; ++i)
        if (packet[i] != u' ' && packet[i] != u'\t' && packet[i] != u'\r' && packet[i] != u'\n')
            return false;
    // Inserting in front of the closing tag makes the new entry the last in the bag and leaves the
    // existing ones untouched.
    packet.insert(bag, QVPDFMetadataWriter::schemaEntryText());
    return true;
}

} // namespace

std::u16string xmpPacket(const pdflib::Document& document) {
    try {
        return qvutils::fromUTF8(document.xmpPacket());
    } catch (const pdflib::Error&) {
        return {};
    }
}

std::u16string QVPDFMetadataWriter::schemasDescriptionText() {
    // The first and last spaces fit an insertion point already indented by one: 1 + 1 puts the
    // opening tag at column 2 like its closing tag, and the final space indents "</rdf:RDF>"
    // again. The bag is empty and followed by white space only, so insertSchemaEntry() accepts it
    // straight away.
    return spaces(1) + u"<rdf:Description rdf:about=\"\" xmlns:pdfaExtension=\"" + kExtensionNamespace +
           u"\" xmlns:pdfaSchema=\"" + kSchemaNamespace + u"\" xmlns:pdfaProperty=\"" + kPropertyNamespace +
           u"\">\r\n" + spaces(3) + u"<pdfaExtension:schemas>\r\n" + spaces(4) + u"<rdf:Bag>\r\n" +
           spaces(4) + u"</rdf:Bag>\r\n" + spaces(3) + u"</pdfaExtension:schemas>\r\n" + spaces(2) +
           u"</rdf:Description>\r\n" + spaces(1);
}

std::u16string QVPDFMetadataWriter::schemaEntryText() {
    // The three texts go into the markup without escaping, so the constants must not contain "<"
    // or "&".
    const std::u16string ns = qvutils::fromUTF8(kTagNamespace);
    const std::u16string prefix = qvutils::fromUTF8(kTagPrefix);
    const std::u16string key = qvutils::fromUTF8(kTagKey);
    // The entry declares the two namespaces it uses: a container written by another program need
    // not declare the property namespace, and the parser drops declarations nothing uses.
    return spaces(1) + u"<rdf:li rdf:parseType=\"Resource\" xmlns:pdfaSchema=\"" + kSchemaNamespace +
           u"\" xmlns:pdfaProperty=\"" + kPropertyNamespace + u"\">\r\n" + spaces(6) +
           u"<pdfaSchema:schema>Trimora tag schema</pdfaSchema:schema>\r\n" + spaces(6) +
           u"<pdfaSchema:namespaceURI>" + ns + u"</pdfaSchema:namespaceURI>\r\n" + spaces(6) +
           u"<pdfaSchema:prefix>" + prefix + u"</pdfaSchema:prefix>\r\n" + spaces(6) +
           u"<pdfaSchema:property>\r\n" + spaces(7) + u"<rdf:Seq>\r\n" + spaces(8) +
           u"<rdf:li rdf:parseType=\"Resource\">\r\n" + spaces(9) + u"<pdfaProperty:name>" + key +
           u"</pdfaProperty:name>\r\n" + spaces(9) +
           u"<pdfaProperty:valueType>Text</pdfaProperty:valueType>\r\n" + spaces(9) +
           u"<pdfaProperty:category>internal</pdfaProperty:category>\r\n" + spaces(9) +
           u"<pdfaProperty:description>Trimora tag</pdfaProperty:description>\r\n" + spaces(8) +
           u"</rdf:li>\r\n" + spaces(7) + u"</rdf:Seq>\r\n" + spaces(6) + u"</pdfaSchema:property>\r\n" +
           spaces(5) + u"</rdf:li>\r\n" + spaces(4);
}

bool QVPDFMetadataWriter::addExtensionSchema(std::u16string& packet) const {
    // The order matters: the entry needs a container to go into. On false the packet may already
    // have gained the container, so it must not be used.
    return !packet.empty() && ensureSchemasContainer(packet) && insertSchemaEntry(packet);
}

bool QVPDFMetadataWriter::setInfo(std::string_view key, std::string_view value) {
    try {
        document_.setInfoText(key, value);
        return true;
    } catch (const pdflib::Error&) {
        return false;
    }
}

bool QVPDFMetadataWriter::write(std::string_view ns, std::string_view key, std::string_view value) {
    if (ns.empty() || key.empty() || value.empty())
        return false;
    try {
        // The entry is emptied only if it exists, so no blank one is created in other documents.
        if (hasInfoKey(document_, key) && !setInfo(key, {}))
            return false;
        // A property that is already there skips the schema step, which keeps repeated writes from
        // adding a second entry.
        if (!hasXmpProperty(document_, ns, key)) {
            std::u16string packet = xmpPacket(document_);
            if (!addExtensionSchema(packet))
                return false;
            document_.setXmpPacket(qvutils::toUTF8(packet));
        }
        // The value comes after the packet, because the packet text was fetched before the
        // property existed and would overwrite it.
        document_.setXmpProperty(ns, kTagPrefix, key, value);
        return true;
    } catch (const pdflib::Error&) {
        return false;
    }
}
