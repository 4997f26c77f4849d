#include "engine/xml/PartParser.h"

#include "engine/xml/XMLExceptions.h"

using namespace xercesc;

PartParser::PartParser(XMLMemoryBudget& budget) : detail::PartParserMemory(budget), XercesDOMParser(nullptr, &memory) {}

PartParser::~PartParser() = default;

void PartParser::parseSource(const InputSource& source) {
    struct Armed {
        explicit Armed(CappedMemoryManager& m) : m(m) {
            m.resetLimitReached();
            m.arm(true);
        }
        ~Armed() { m.arm(false); }
        CappedMemoryManager& m;
    } armed(memory);
    parse(source);
}

void PartParser::startDocument() {
    depth_ = 0;
    XercesDOMParser::startDocument();
}

// Checked before the library builds the element: its namespace look-up walks every open element
// and its attribute map looks each new attribute up among the earlier ones, so a deep document or
// a crowded element is refused before that work grows with the square of the depth or the count.
void PartParser::startElement(const XMLElementDecl& elemDecl, const unsigned int urlId, const XMLCh* const elemPrefix,
                              const RefVectorOf<XMLAttr>& attrList, const XMLSize_t attrCount, const bool isEmpty,
                              const bool isRoot) {
    if (depth_ >= kMaxXMLDepth)
        throw qvXMLException(new LimitErrorDetail(kXMLNestedTooDeeply));
    if (attrCount > kMaxXMLAttributes)
        throw qvXMLException(new LimitErrorDetail(kXMLTooManyAttributes));
    XercesDOMParser::startElement(elemDecl, urlId, elemPrefix, attrList, attrCount, isEmpty, isRoot);
    if (!isEmpty)
        ++depth_;
}

void PartParser::endElement(const XMLElementDecl& elemDecl, const unsigned int urlId, const bool isRoot,
                            const XMLCh* const elemPrefix) {
    XercesDOMParser::endElement(elemDecl, urlId, isRoot, elemPrefix);
    --depth_;
}

void PartParser::doctypeDecl(const DTDElementDecl&, const XMLCh* const, const XMLCh* const, const bool, const bool) {
    throw qvXMLException(new StringErrorDetail(kXMLDoctypeRefused));
}
