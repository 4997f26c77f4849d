// Parses arbitrary bytes as an XML part, writes the document back and parses the result again.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "engine/xml/XMLAttributes.h"
#include "engine/xml/XMLPlatform.h"
#include "engine/xml/XMLStrings.h"

namespace {

// The characters are copied one to one into UTF-16, which holds because the path is plain ASCII.
std::u16string tempPath(const char* tag) {
    std::string p = "/tmp/fuzz_xml_" + std::to_string(getpid()) + tag;
    return std::u16string(p.begin(), p.end());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Xerces must be initialised before a parser is made, and has to stay so while parsers and
    // documents live; the static covers all inputs.
    static XMLPlatformUse platform;
    static const std::u16string in = tempPath(".in.xml");
    static const std::u16string out = tempPath(".out.xml");
    // fopen needs a narrow name; this is the same path as `in`, turned back without loss.
    static const std::string inNarrow(in.begin(), in.end());
    std::FILE* f = std::fopen(inNarrow.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    XMLParserPtr parser = constructXMLParser();
    try {
        xercesc::DOMDocument* doc = parseXMLFile(*parser, in);
        // A document can lack a root element, and then there are no attributes to ask for.
        if (auto* root = doc->getDocumentElement()) {
            getAttributeText(root->getAttributes(), u"Id", u"");
            getDoubleAttribute(root->getAttributes(), u"cx", u"");
            xml::elementsNS(doc, u"http://schemas.openxmlformats.org/package/2006/relationships", u"Relationship");
        }
        writeXMLFile(doc, out);
        // A fresh parser reads the output, so the first parser and its document are left alone. If
        // it refuses the output, that ends in the same catch as a refused input.
        XMLParserPtr again = constructXMLParser();
        parseXMLFile(*again, out);
    } catch (const Exception&) {
    }
    return 0;
}
