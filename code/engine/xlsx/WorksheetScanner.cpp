/*
 * Streams a worksheet through a Xerces SAX2 reader and collects its drawing ids and OLE objects.
 * scanWorksheet owns the result and lends it to the handler, which adds to it as elements open, so
 * the order of the lists is document order. A stack of open element names supplies each object's
 * parent and limits the depth. An error thrown by the handler or the parser leaves the function
 * before anything is returned, so a caller can't receive a partial result.
 */
#include "engine/xlsx/WorksheetScanner.h"

#include <memory>

#include <xercesc/sax/InputSource.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "engine/ooxml/OOXMLNames.h"
#include "engine/xml/XMLExceptions.h"
#include "engine/xml/XMLPlatform.h"
#include "engine/xml/XMLStrings.h"

using namespace xercesc;

namespace {

const std::u16string kMain = spreadsheetml::kMainNs;
const std::u16string kRelationships = ooxml::kOfficeRelationshipsNs;

struct ReaderDeleter {
    void operator()(SAX2XMLReader* r) const { delete r; }
};

class SheetHandler : public DefaultHandler {
public:
    explicit SheetHandler(WorksheetScan& scan) : scan_(scan) {}

    void startElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const,
                      const Attributes& attributes) override {
        // Checked before the push, so kMaxXMLDepth elements may be open at once and the next one
        // throws. This bounds the stack as well.
        if (stack_.size() >= static_cast<std::size_t>(kMaxXMLDepth))
            throw qvXMLException(new LimitErrorDetail(kXMLNestedTooDeeply));
        std::u16string local = xml::str(localname);
        // Compares the namespace, not the prefix, so a sheet may bind any prefix to it.
        if (xml::str(uri) == kMain) {
            if (local == u"drawing") {
                scan_.drawingIds.push_back(value(attributes, kRelationships.c_str(), u"id"));
            } else if (local == u"oleObject") {
                SheetOleObject object;
                // The element itself isn't on the stack yet, so the top is its parent; a root
                // element has none and gets an empty name.
                object.parentLocalName = stack_.empty() ? std::u16string() : stack_.back();
                object.relationshipId = value(attributes, kRelationships.c_str(), u"id");
                // An attribute without a prefix is in no namespace, hence the empty one here,
                // unlike r:id above.
                object.shapeId = value(attributes, u"", u"shapeId");
                object.dvAspect = value(attributes, u"", u"dvAspect");
                object.progId = value(attributes, u"", u"progId");
                scan_.oleObjects.push_back(std::move(object));
            }
        }
        // Elements of other namespaces are pushed too, or endElement would pop the wrong name.
        stack_.push_back(std::move(local));
    }

    void endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const) override {
        if (!stack_.empty()) stack_.pop_back();
    }

    // Errors end the parse: a sheet is refused rather than half read.
    void error(const SAXParseException& e) override { throw e; }
    void fatalError(const SAXParseException& e) override { throw e; }

private:
    static std::u16string value(const Attributes& attributes, const char16_t* ns, const char16_t* name) {
        return xml::str(attributes.getValue(xml::x(ns), xml::x(name)));
    }

    WorksheetScan& scan_;
    // Local names of the open elements; only their names are kept, never their content.
    std::vector<std::u16string> stack_;
};

} // namespace

WorksheetScan scanWorksheet(const std::u16string& path) {
    if (!isXMLPlatformUp()) throw qvXMLGeneralException(new StringErrorDetail(u"XML platform not initialised"));

    WorksheetScan scan;
    SheetHandler handler(scan);
    parseXMLInput(path, [&handler](const InputSource& source) {
        // The caller owns the reader that the factory creates; the pointer deletes it even when
        // parse throws.
        std::unique_ptr<SAX2XMLReader, ReaderDeleter> reader(XMLReaderFactory::createXMLReader());
        // Namespace processing supplies the uri and local name that startElement compares. With
        // validation and schema off, the sheet is checked for being well-formed, not against a
        // grammar.
        reader->setFeature(XMLUni::fgSAX2CoreNameSpaces, true);
        reader->setFeature(XMLUni::fgSAX2CoreNameSpacePrefixes, false);
        reader->setFeature(XMLUni::fgSAX2CoreValidation, false);
        reader->setFeature(XMLUni::fgXercesSchema, false);
        configureParserSafety(*reader);
        reader->setContentHandler(&handler);
        reader->setErrorHandler(&handler);
        reader->parse(source);
    });
    return scan;
}
