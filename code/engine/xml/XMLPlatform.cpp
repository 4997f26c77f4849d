/*
 * Starts and stops the XML library by a use count, configures its parsers, and moves documents
 * between files and DOM trees. parseXMLFile sets the parser up and lets parseXMLInput open the
 * file and translate the library's exceptions, while the bytes come in through FileSource and
 * FileStream. writeXMLFile goes the other way, from the serialiser into FileTarget. The resolver,
 * the handlers and the security manager are shared between parsers, which works because they keep
 * no state of a parse. The platform has to be up before a parser or a document is made.
 */
#include "engine/xml/XMLPlatform.h"

#include <cerrno>
#include <cstdio>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/XMLFormatter.hpp>
#include <xercesc/sax/EntityResolver.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/LexicalHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "engine/xml/XMLStrings.h"
#include "platform/os/Files.h"

using namespace xercesc;

namespace {

int platformUseCount = 0;

const std::u16string kRelationshipsNs = u"http://schemas.openxmlformats.org/package/2006/relationships";

// Real parts never expand more than a handful of entities; a "billion laughs" part stops here.
constexpr XMLSize_t kEntityExpansionLimit = 10000;

// Built on first use rather than at program load, because the library's own allocation needs the
// platform to be initialised. It is never deleted, so the pointer that parsers keep stays valid.
const SecurityManager& securityManager() {
    static SecurityManager* manager = [] {
        auto* m = new SecurityManager();
        m->setEntityExpansionLimit(kEntityExpansionLimit);
        return m;
    }();
    return *manager;
}

// Every external entity (DTD, parameter or general entity) reads as empty: nothing outside the part
// is ever opened. One resolver for the DOM parsers and the SAX readers.
class NoExternalEntities : public XMLEntityResolver, public EntityResolver {
public:
    InputSource* resolveEntity(XMLResourceIdentifier*) override { return emptySource(); }
    // The SAX readers ask through this form, the DOM parsers through the one above.
    InputSource* resolveEntity(const XMLCh* const, const XMLCh* const) override { return emptySource(); }

private:
    // Makes a new source for each call, since the library deletes the one it is given. The last
    // argument keeps it from freeing the static buffer as well.
    static InputSource* emptySource() {
        static const XMLByte empty[1] = {0};
        return new MemBufInputSource(empty, 0, u"", false);
    }
};

NoExternalEntities noExternalEntities;

// Errors and fatal errors both end the parse: the part is refused rather than half read.
class ThrowingErrorHandler : public ErrorHandler {
public:
    void warning(const SAXParseException&) override {}
    // The exception unwinds out of the library's parse call and becomes a qvXMLException with line
    // and column in parseXMLInput.
    void error(const SAXParseException& e) override { throw e; }
    void fatalError(const SAXParseException& e) override { throw e; }
    void resetErrors() override {}
};

ThrowingErrorHandler throwingErrorHandler;

// Package parts never carry a document type declaration; without one no entity can be declared.
class NoDoctype : public LexicalHandler {
public:
    // Called when the declaration is met, before its entities are read. The exception is not one
    // of the library's, so it passes parseXMLInput with its detail unchanged.
    void startDTD(const XMLCh* const, const XMLCh* const, const XMLCh* const) override {
        throw qvXMLException(new StringErrorDetail(kXMLDoctypeRefused));
    }
    void comment(const XMLCh* const, const XMLSize_t) override {}
    void endCDATA() override {}
    void endDTD() override {}
    void endEntity(const XMLCh* const) override {}
    void startCDATA() override {}
    void startEntity(const XMLCh* const) override {}
};

NoDoctype noDoctype;

// Reads the part through the os layer (UTF-8 paths, fault injection) rather than the library's own
// file code, which converts paths through the locale.
class FileStream : public BinInputStream {
public:
    explicit FileStream(std::FILE* file) : file_(file) {}
    XMLFilePos curPos() const override { return pos_; }
    XMLSize_t readBytes(XMLByte* toFill, XMLSize_t maxToRead) override {
        std::size_t n = std::fread(toFill, 1, maxToRead, file_);
        // A short count is normal at the end of the file, and 0 ends the input. Only ferror tells
        // a failed read from the end; without it a read error would look like a truncated
        // document.
        if (n < maxToRead && std::ferror(file_))
            throw qvXMLException(new StringErrorDetail(u"Error Parsing file: read error"));
        pos_ += n;
        return n;
    }
    const XMLCh* getContentType() const override { return nullptr; }

private:
    // Borrowed: parseXMLInput opens and closes the file, so a stream must not outlive that call.
    std::FILE* file_;
    XMLFilePos pos_ = 0;
};

// The path serves only as the system id; the bytes come from the open file. A stream starts at the
// file's current position and nothing rewinds it, so one source serves one parse.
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

// Widens char by char, which is right for ASCII only; it is used here for the digits of numbers.
std::u16string ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::u16string saxMessage(const SAXParseException& e) {
    return u"Error Parsing file: " + xml::str(e.getMessage()) + u" (line " + ascii(std::to_string(e.getLineNumber())) +
           u", column " + ascii(std::to_string(e.getColumnNumber())) + u")";
}

// Writes the serialiser's bytes through the os layer and remembers the first failure, since the
// serialiser swallows exceptions of its target.
class FileTarget : public XMLFormatTarget {
public:
    explicit FileTarget(std::FILE* file) : file_(file) {}
    void writeChars(const XMLByte* const toWrite, const XMLSize_t count, XMLFormatter* const) override {
        // After a failure the remaining chunks are dropped, so the error kept is the first one and
        // not a consequence of it.
        if (error_ != 0 || count == 0) return;
        // EIO stands in when errno is 0, because an error_ of 0 means success.
        if (os::writeBytes(file_, toWrite, count) != count) error_ = errno ? errno : EIO;
    }
    void flush() override {}
    int error() const { return error_; }

private:
    std::FILE* file_;
    int error_ = 0;
};

// Takes errno as a parameter so that callers can save it before a later call overwrites it.
ErrorDetail* errnoDetail(int err, const std::u16string& context) {
    return new HRESULTErrorDetail(os::hresultFromWin32(static_cast<long>(os::win32FromErrno(err))), context);
}

} // namespace

void acquireXMLPlatform() {
    if (platformUseCount++ == 0)
        XMLPlatformUtils::Initialize("en_US", nullptr, nullptr, XMLPlatformUtils::fgMemoryManager);
}

void releaseXMLPlatform() {
    // A release at count 0 is ignored, so the count never goes negative. Going from 2 to 1 leaves
    // the library running; going from 1 to 0 terminates it.
    if (platformUseCount > 0 && platformUseCount-- == 1) XMLPlatformUtils::Terminate();
}

bool isXMLPlatformUp() { return platformUseCount > 0; }

XMLParserPtr constructXMLParser(XMLMemoryBudget& budget) {
    // The library crashes on parsers made while it is down; say so instead.
    if (!isXMLPlatformUp()) throw qvXMLGeneralException(new StringErrorDetail(u"XML platform not initialised"));
    return std::make_unique<PartParser>(budget);
}

// The settings back each other up: no DTD is fetched, the library may not resolve an entity by
// itself, and the resolver answers with empty input. The parser keeps plain pointers to the
// resolver and the manager and does not own them, so both must outlive it.
void configureParserSafety(XercesDOMParser& parser) {
    parser.setLoadExternalDTD(false);
    parser.setDisableDefaultEntityResolution(true);
    parser.setXMLEntityResolver(&noExternalEntities);
    parser.setSecurityManager(const_cast<SecurityManager*>(&securityManager()));
}

void configureParserSafety(SAX2XMLReader& reader) {
    reader.setFeature(XMLUni::fgXercesLoadExternalDTD, false);
    reader.setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    reader.setEntityResolver(&noExternalEntities);
    reader.setProperty(XMLUni::fgXercesSecurityManager, const_cast<SecurityManager*>(&securityManager()));
    // Replaces a lexical handler set earlier; setting another one afterwards would let document
    // type declarations through.
    reader.setLexicalHandler(&noDoctype);
}

// The parse step is passed in, so that whatever reader it drives gets the same file handling and
// the same translation of failures.
void parseXMLInput(const std::u16string& path, const std::function<void(const InputSource&)>& parse) {
    // Declared outside the try block, so the file stays open until parse has returned and is
    // closed on every path.
    std::unique_ptr<std::FILE, FileCloser> file(os::openFile(path, "rb"));
    if (!file)
        throw qvXMLException(new StringErrorDetail(u"Error Parsing file: unable to open primary document entity '" +
                                                   path + u"'"));
    try {
        // The source is a temporary that ends with this call; parse must not keep a reference to
        // it.
        parse(FileSource(file.get(), path));
    } catch (const SAXParseException& e) {
        throw qvXMLException(new StringErrorDetail(saxMessage(e)));
    } catch (const XMLException& e) {
        throw qvXMLException(new StringErrorDetail(u"Error Parsing file: " + xml::str(e.getMessage())));
    } catch (const DOMException& e) {
        throw qvDOMException(new StringErrorDetail(u"DOMException: " + xml::str(e.getMessage())));
    } catch (const OutOfMemoryException&) {
        // The library's out-of-memory exception does not derive from XMLException, so it needs its
        // own handler.
        throw qvXMLException(new StringErrorDetail(u"Error Parsing file: out of memory"));
    } catch (const std::bad_alloc&) {
        throw qvXMLException(new StringErrorDetail(u"Error Parsing file: out of memory"));
    }
}

DOMDocument* parseXMLFile(PartParser& parser, const std::u16string& path) {
    // A failed parse leaves no half-built document behind. After running out of memory the library
    // refuses even to drop its document ("parse in progress"); the parse's own failure is what is
    // reported, so that refusal is ignored here and converted like any other when parsing again.
    os::FileInfo info;
    // A file whose size cannot be read goes on to parseXMLInput, where a failed open is reported.
    // A size equal to the limit is accepted. Both figures in the message are rounded down, so a
    // file 7 bytes over 64 MB is reported as 64 MB, more than 64 MB.
    if (os::fileInfo(path, info) == os::ERROR_SUCCESS_ && info.size > kMaxXMLPartSize)
        throw qvXMLException(new LimitErrorDetail(u"Error Parsing file: the part holds " + ascii(std::to_string(info.size >> 20)) +
                                                   u" MB, more than the " + ascii(std::to_string(kMaxXMLPartSize >> 20)) +
                                                   u" MB a part may hold"));
    try {
        parseXMLInput(path, [&parser](const InputSource& source) {
            // Set again before each parse, so settings a caller changed on the parser do not carry
            // over.
            parser.setValidationScheme(XercesDOMParser::Val_Never);
            parser.setDoNamespaces(true);
            parser.setDoSchema(false);
            configureParserSafety(parser);
            parser.setErrorHandler(&throwingErrorHandler);
            // Without this the parser would keep its earlier documents beside the new one.
            // Pointers into the previous document are invalid from here on.
            parser.resetDocumentPool();
            try {
                parser.parseSource(source);
            } catch (const OutOfMemoryException&) {
                // Separates a parse stopped by its memory budget from a real shortage, which goes
                // on to parseXMLInput.
                if (!parser.memoryLimitReached()) throw;
                // Rounded up, so that a small budget does not read as 0: 256 KB gives (262144 +
                // 1048575) >> 20 = 1.
                const std::size_t megabytes = (parser.memoryLimit() + (1 << 20) - 1) >> 20;
                throw qvXMLException(new LimitErrorDetail(u"Error Parsing file: the part is too complex to read within " +
                                                           ascii(std::to_string(megabytes)) + u" MB of memory"));
            }
        });
        DOMDocument* document = parser.getDocument();
        if (!document) throw qvDOMException(new StringErrorDetail(u""));
        return document;
    } catch (...) {
        try {
            parser.resetDocumentPool();
        } catch (...) {
        }
        // The inner handler has ended by now, so this rethrows the failure of the parse and not
        // that of the reset.
        throw;
    }
}

void writeXMLFile(DOMDocument* document, const std::u16string& path) {
    auto* impl = static_cast<DOMImplementationLS*>(document->getImplementation());
    // Opening empties an existing file, so its old content is gone before serialising starts.
    std::unique_ptr<std::FILE, FileCloser> file(os::openFile(path, "wb"));
    if (!file) throw FileCreateException(errnoDetail(errno, u"creating " + path));

    // Declared before the try block and null at first, so each handler can release just what had
    // been created.
    DOMLSSerializer* serializer = nullptr;
    DOMLSOutput* output = nullptr;
    bool written = false;
    int writeError = 0;
    try {
        serializer = impl->createLSSerializer();
        output = impl->createLSOutput();
        FileTarget target(file.get());
        output->setByteStream(&target);
        written = serializer->write(document, output);
        // Read while the target still exists; it ends with this block, and the output holds only a
        // pointer to it.
        writeError = target.error();
    } catch (const DOMException& e) {
        if (output) output->release();
        if (serializer) serializer->release();
        throw qvDOMException(new StringErrorDetail(u"DOMException: " + xml::str(e.getMessage())));
    } catch (const XMLException& e) {
        if (output) output->release();
        if (serializer) serializer->release();
        throw qvDOMException(new StringErrorDetail(u"DOMException: " + xml::str(e.getMessage())));
    } catch (...) {
        if (output) output->release();
        if (serializer) serializer->release();
        throw;
    }
    output->release();
    serializer->release();

    // Bytes may still sit in the stdio buffer, so a full disk can show up only at the flush or at
    // the close. Both results are checked.
    if (writeError == 0 && std::fflush(file.get()) != 0) writeError = errno ? errno : EIO;
    // Taken from the smart pointer because its deleter would ignore the result of fclose and close
    // the file a second time.
    std::FILE* raw = file.release();
    // fclose comes first in the condition, so the file is closed even after an earlier error, and
    // that earlier error is kept.
    if (std::fclose(raw) != 0 && writeError == 0) writeError = errno ? errno : EIO;
    // Tested before written, since a failed write names the cause more exactly than a failed
    // serialisation.
    if (writeError != 0) throw IOException(errnoDetail(writeError, u"writing " + path));
    if (!written) throw qvDOMException(new StringErrorDetail(u"DOMException: the document could not be serialised"));
}

// No parser is involved, so no parser owns the result.
DOMDocument* createRelationshipsDocument() {
    if (!isXMLPlatformUp()) throw qvXMLGeneralException(new StringErrorDetail(u"XML platform not initialised"));
    DOMImplementation* impl = DOMImplementationRegistry::getDOMImplementation(u"Core");
    try {
        return impl->createDocument(xml::x(kRelationshipsNs), u"Relationships", nullptr);
    } catch (const DOMException& e) {
        throw qvDOMException(new StringErrorDetail(u"DOMException: " + xml::str(e.getMessage())));
    }
}
