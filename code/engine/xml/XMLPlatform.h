// The XML platform: start and stop of the library, the parser configuration, parsing a file into a
// DOM and writing a DOM to a file.
//
// Threads: acquire/release are called on the main thread at program start and end only. While the
// platform is up, each thread uses its own parsers and documents.
//
// Bad input: parsers never read external DTDs or external entities, refuse a document type
// declaration, cap element nesting and memory while they parse, and turn every library failure
// into qvXMLException / qvDOMException.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/sax/InputSource.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>

#include "engine/xml/PartParser.h"
#include "engine/xml/XMLExceptions.h"

// Use count of the library platform; the first acquire initialises it, the release that brings the
// count back to 0 terminates it.
void acquireXMLPlatform();
void releaseXMLPlatform();
bool isXMLPlatformUp();

// Keeps the platform up for its lifetime (start-up routines, tests).
class XMLPlatformUse {
public:
    XMLPlatformUse() { acquireXMLPlatform(); }
    ~XMLPlatformUse() { releaseXMLPlatform(); }
    XMLPlatformUse(const XMLPlatformUse&) = delete;
    XMLPlatformUse& operator=(const XMLPlatformUse&) = delete;
};

using XMLParserPtr = std::unique_ptr<PartParser>;

// A parser of package parts, drawing on the budget (the program's own unless given); the document
// it parses belongs to it. Throws qvXMLGeneralException while the platform is down.
XMLParserPtr constructXMLParser(XMLMemoryBudget& budget = processXMLMemory());

// Parses the file; the previous document of the parser is dropped first. The document stays owned
// by the parser. Throws qvXMLException (unreadable file, a file past kMaxXMLPartSize, not
// well-formed, limits exceeded, a document type declaration, a part too complex for the memory
// budget, out of memory; detail "Error Parsing file: ..."), qvDOMException
// ("DOMException: ...", or no document). After a failure the parser holds no usable document.
xercesc::DOMDocument* parseXMLFile(PartParser& parser, const std::u16string& path);

// The safety settings of every parser of outside XML: no external DTD is loaded, every external
// entity reads as empty (nothing outside the part is opened), entity expansion is capped, and a
// SAX reader refuses a document type declaration (the DOM parser does so itself). Validation,
// namespaces and error handling stay the caller's; the SAX reader's lexical handler is taken.
void configureParserSafety(xercesc::XercesDOMParser& parser);
void configureParserSafety(xercesc::SAX2XMLReader& reader);

// Opens the file through the os layer and hands parse an input source over it. The library's
// failures become qvXMLException ("Error Parsing file: ...": unreadable file, not well-formed,
// limits exceeded, out of memory) or qvDOMException ("DOMException: ..."); others pass.
void parseXMLInput(const std::u16string& path, const std::function<void(const xercesc::InputSource&)>& parse);

// Serialises the document into the file (created or truncated). Throws FileCreateException when the
// file cannot be created, IOException when writing fails, qvDOMException when the DOM cannot be
// serialised.
void writeXMLFile(xercesc::DOMDocument* document, const std::u16string& path);

// A new document whose root is "Relationships" in the package relationships namespace; the caller
// releases it.
xercesc::DOMDocument* createRelationshipsDocument();
