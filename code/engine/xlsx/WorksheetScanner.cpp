#include "engine/xlsx/WorksheetScanner.h"

#include <cstdio>
#include <memory>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/EntityResolver.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/InputSource.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "engine/ooxml/OOXMLNames.h"
#include "engine/xml/XMLExceptions.h"
#include "engine/xml/XMLPlatform.h"
#include "engine/xml/XMLStrings.h"
#include "platform/os/Files.h"

using namespace xercesc;

namespace {

const std::u16string kMain = spreadsheetml::kMainNs;
const std::u16string kRelationships = ooxml::kOfficeRelationshipsNs;

// The same limits as the DOM parsers of the XML platform.
constexpr XMLSize_t kEntityExpansionLimit = 10000;

std::u16string ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Nothing outside the part is ever opened: every external entity reads as empty.
class NoExternalEntities : public EntityResolver {
public:
    InputSource* resolveEntity(const XMLCh* const, const XMLCh* const) override {
        static const XMLByte empty[1] = {0};
        return new MemBufInputSource(empty, 0, u"", false);
    }
};

class FileStream : public BinInputStream {
public:
    explicit FileStream(std::FILE* file) : file_(file) {}
    XMLFilePos curPos() const override { return pos_; }
    XMLSize_t readBytes(XMLByte* toFill, XMLSize_t maxToRead) override {
        std::size_t n = std::fread(toFill, 1, maxToRead, file_);
        if (n < maxToRead && std::ferror(file_))
            throw qvXMLException(new StringErrorDetail(u"Error Parsing file: read error"));
        pos_ += n;
        return n;
    }
    const XMLCh* getContentType() const override { return nullptr; }

private:
    std::FILE* file_;
    XMLFilePos pos_ = 0;
};

class FileSource : public InputSource {
public:
    FileSource(std::FILE* file, const std::u16string& path) : InputSource(xml::x(path)), file_(file) {}
    BinInputStream* makeStream() const override { return new FileStream(file_); }

private:
    std::FILE* file_;
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

struct ReaderDeleter {
    void operator()(SAX2XMLReader* r) const { delete r; }
};

class SheetHandler : public DefaultHandler {
public:
    explicit SheetHandler(WorksheetScan& scan) : scan_(scan) {}

    void startElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const,
                      const Attributes& attributes) override {
        if (stack_.size() >= static_cast<std::size_t>(kMaxXMLDepth))
            throw qvXMLException(new StringErrorDetail(u"Error Parsing file: elements nested too deeply"));
        std::u16string local = xml::str(localname);
        if (xml::str(uri) == kMain) {
            if (local == u"drawing") {
                scan_.drawingIds.push_back(value(attributes, kRelationships.c_str(), u"id"));
            } else if (local == u"oleObject") {
                SheetOleObject object;
                object.parentLocalName = stack_.empty() ? std::u16string() : stack_.back();
                object.relationshipId = value(attributes, kRelationships.c_str(), u"id");
                object.shapeId = value(attributes, u"", u"shapeId");
                object.dvAspect = value(attributes, u"", u"dvAspect");
                object.progId = value(attributes, u"", u"progId");
                scan_.oleObjects.push_back(std::move(object));
            }
        }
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

std::u16string saxMessage(const SAXParseException& e) {
    return u"Error Parsing file: " + xml::str(e.getMessage()) + u" (line " + ascii(std::to_string(e.getLineNumber())) +
           u", column " + ascii(std::to_string(e.getColumnNumber())) + u")";
}

} // namespace

WorksheetScan scanWorksheet(const std::u16string& path) {
    if (!isXMLPlatformUp()) throw qvXMLGeneralException(new StringErrorDetail(u"XML platform not initialised"));

    std::unique_ptr<std::FILE, FileCloser> file(os::openFile(path, "rb"));
    if (!file)
        throw qvXMLException(new StringErrorDetail(u"Error Parsing file: unable to open primary document entity '" +
                                                   path + u"'"));
    WorksheetScan scan;
    SheetHandler handler(scan);
    NoExternalEntities resolver;
    SecurityManager security;
    security.setEntityExpansionLimit(kEntityExpansionLimit);
    try {
        std::unique_ptr<SAX2XMLReader, ReaderDeleter> reader(XMLReaderFactory::createXMLReader());
        reader->setFeature(XMLUni::fgSAX2CoreNameSpaces, true);
        reader->setFeature(XMLUni::fgSAX2CoreNameSpacePrefixes, false);
        reader->setFeature(XMLUni::fgSAX2CoreValidation, false);
        reader->setFeature(XMLUni::fgXercesSchema, false);
        reader->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
        reader->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
        reader->setProperty(XMLUni::fgXercesSecurityManager, &security);
        reader->setEntityResolver(&resolver);
        reader->setContentHandler(&handler);
        reader->setErrorHandler(&handler);
        reader->parse(FileSource(file.get(), path));
    } catch (const SAXParseException& e) {
        throw qvXMLException(new StringErrorDetail(saxMessage(e)));
    } catch (const XMLException& e) {
        throw qvXMLException(new StringErrorDetail(u"Error Parsing file: " + xml::str(e.getMessage())));
    } catch (const OutOfMemoryException&) {
        throw qvXMLException(new StringErrorDetail(u"Error Parsing file: out of memory"));
    } catch (const std::bad_alloc&) {
        throw qvXMLException(new StringErrorDetail(u"Error Parsing file: out of memory"));
    }
    return scan;
}
