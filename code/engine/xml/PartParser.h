// The DOM parser of package parts. On top of the library's parser it refuses, while it parses
// (never after the whole tree is built): elements nested deeper than kMaxXMLDepth, an element with
// more than kMaxXMLAttributes attributes, a document type declaration (the package format forbids
// one, and entity expansion needs one), and a parse that would bring its memory budget past the
// limit. The refusals are qvXMLException. The document it parses belongs to it. One thread at a
// time.
#pragma once

#include <cstddef>
#include <cstdint>

#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/InputSource.hpp>

#include "engine/xml/CappedMemoryManager.h"

// Deepest element nesting a parsed document may have.
constexpr int kMaxXMLDepth = 1024;
// Most attributes (namespace declarations included) one element may have. Real elements have a
// few dozen at most; the library's attribute map takes time that grows with the square of the
// attributes of one element.
constexpr XMLSize_t kMaxXMLAttributes = 1024;
// Largest part that is read whole into a document; a larger one is refused before it is read.
constexpr std::int64_t kMaxXMLPartSize = std::int64_t{64} << 20;

namespace detail {
// Built before the parser that allocates from it, destroyed after it.
struct PartParserMemory {
    explicit PartParserMemory(XMLMemoryBudget& budget) : memory(budget) {}
    CappedMemoryManager memory;
};
} // namespace detail

class PartParser : private detail::PartParserMemory, public xercesc::XercesDOMParser {
public:
    explicit PartParser(XMLMemoryBudget& budget = processXMLMemory());
    ~PartParser() override;

    // Parses the source with the memory cap armed. Library failures pass unchanged; the
    // refusals above are qvXMLException.
    void parseSource(const xercesc::InputSource& source);
    // The last parse ended because it reached the limit of its memory budget.
    bool memoryLimitReached() const { return memory.limitReached(); }
    std::size_t memoryLimit() const { return memory.limit(); }

    void startDocument() override;
    void startElement(const xercesc::XMLElementDecl& elemDecl, const unsigned int urlId, const XMLCh* const elemPrefix,
                      const xercesc::RefVectorOf<xercesc::XMLAttr>& attrList, const XMLSize_t attrCount,
                      const bool isEmpty, const bool isRoot) override;
    void endElement(const xercesc::XMLElementDecl& elemDecl, const unsigned int urlId, const bool isRoot,
                    const XMLCh* const elemPrefix) override;
    void doctypeDecl(const xercesc::DTDElementDecl& elemDecl, const XMLCh* const publicId, const XMLCh* const systemId,
                     const bool hasIntSubset, const bool hasExtSubset) override;

private:
    int depth_ = 0;
};
