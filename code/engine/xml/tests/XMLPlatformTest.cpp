#include "engine/xml/XMLPlatform.h"

#include <filesystem>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "engine/xml/XMLAttributes.h"
#include "engine/xml/XMLStrings.h"
#include "platform/os/FaultInjection.h"
#include "TestSupport.h"

using namespace xercesc;

namespace {

std::u16string u16(const std::filesystem::path& p) { return p.u16string(); }

class XMLPlatformTest : public ::testing::Test {
protected:
    std::u16string write(const std::string& name, const std::string& text) {
        trmtest::writeFile(dir / name, text);
        return u16(dir / name);
    }
    std::u16string detailOf(const Exception& e) { return e.getDetail() ? e.getDetail()->getDescription() : u""; }

    trmtest::TempDir dir;
    XMLParserPtr parser = constructXMLParser();
};

TEST_F(XMLPlatformTest, MissingFileIsXMLExceptionWithParsingDetail) {
    try {
        parseXMLFile(*parser, u16(dir / "absent.xml"));
        FAIL() << "no exception";
    } catch (const qvXMLException& e) {
        EXPECT_EQ(detailOf(e).rfind(u"Error Parsing file: ", 0), 0u);
        EXPECT_EQ(e.getText(), u"XML exception parsing file");
    }
    EXPECT_EQ(parser->getDocument(), nullptr);
}

TEST_F(XMLPlatformTest, MalformedDocumentsBecomeXMLExceptionAndKeepNoDocument) {
    const char* cases[] = {
        "<a><b></a>",
        "",
        "<a attr=\"1\" attr=\"2\"/>",
        "<x:a/>",
        "<?xml version=\"1.0\"?><a>&undefined;</a>",
        "\xff\xfe<\x00",
    };
    for (const char* text : cases) {
        std::u16string path = write("bad.xml", text);
        EXPECT_THROW(parseXMLFile(*parser, path), qvXMLGeneralException) << text;
        EXPECT_EQ(parser->getDocument(), nullptr) << text;
    }
}

TEST_F(XMLPlatformTest, ParsingAgainReplacesTheDocument) {
    DOMDocument* first = parseXMLFile(*parser, write("a.xml", "<first/>"));
    EXPECT_EQ(xml::str(first->getDocumentElement()->getTagName()), u"first");
    DOMDocument* second = parseXMLFile(*parser, write("b.xml", "<second/>"));
    EXPECT_EQ(xml::str(second->getDocumentElement()->getTagName()), u"second");
    EXPECT_EQ(parser->getDocument(), second);
}

// Package parts never carry a document type declaration; refusing one also stops every entity
// trick (outside files, parameter entities, expansion) before it starts.
TEST_F(XMLPlatformTest, DocumentTypeDeclarationsAreRefused) {
    const std::string secret = (dir / "secret.txt").string();
    trmtest::writeFile(dir / "secret.txt", "TOPSECRET");
    std::string laughs = "<!DOCTYPE l [<!ENTITY l0 \"lol\">";
    for (int i = 1; i <= 9; ++i) {
        laughs += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) laughs += "&l" + std::to_string(i - 1) + ";";
        laughs += "\">";
    }
    laughs += "]><l>&l9;</l>";
    // One 200 KB entity used thousands of times: few expansions, gigabytes of text.
    std::string wide = "<!DOCTYPE w [<!ENTITY big \"" + std::string(200000, 'x') + "\">]><w>";
    for (int i = 0; i < 9000; ++i) wide += "&big;";
    wide += "</w>";
    const std::string cases[] = {
        "<!DOCTYPE a SYSTEM \"http://invalid.example/none.dtd\"><a/>",
        "<!DOCTYPE a [<!ENTITY e SYSTEM \"file://" + secret + "\">]><a>&e;</a>",
        "<!DOCTYPE a [<!ENTITY % p SYSTEM \"file://" + secret + "\"> %p;]><a>x</a>",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE a><a/>",
        laughs,
        wide,
    };
    for (const std::string& text : cases) {
        try {
            parseXMLFile(*parser, write("dtd.xml", text));
            ADD_FAILURE() << "parsed: " << text.substr(0, 60);
        } catch (const qvXMLException& e) {
            EXPECT_EQ(detailOf(e), kXMLDoctypeRefused) << text.substr(0, 60);
        }
        EXPECT_EQ(parser->getDocument(), nullptr);
    }
}

// The depth is counted while parsing: a deep document is refused before its end is read (here a
// document cut off at the deepest point, which a check after the parse would report as truncated).
TEST_F(XMLPlatformTest, NestingIsRefusedWhileParsing) {
    std::string deep;
    for (int i = 0; i < 200000; ++i) deep += "<d xmlns:p=\"urn:p\">";
    try {
        parseXMLFile(*parser, write("deep.xml", deep));
        FAIL() << "parsed";
    } catch (const qvXMLException& e) {
        EXPECT_EQ(detailOf(e), kXMLNestedTooDeeply);
    }
    EXPECT_EQ(parser->getDocument(), nullptr);

    std::string ok;  // the empty element is the deepest
    for (int i = 1; i < kMaxXMLDepth; ++i) ok += "<d>";
    ok += "<e/>";
    for (int i = 1; i < kMaxXMLDepth; ++i) ok += "</d>";
    EXPECT_THROW(parseXMLFile(*parser, write("deeper.xml", "<r>" + ok + "</r>")), qvXMLException);
    EXPECT_NO_THROW(parseXMLFile(*parser, write("ok.xml", ok)));
    EXPECT_NO_THROW(parseXMLFile(*parser, write("ok2.xml", ok)));  // the count starts again
}

// A part too large to be read whole is refused before its first byte is parsed.
TEST_F(XMLPlatformTest, OversizedPartIsRefusedBeforeParsing) {
    std::string big = "<a>" + std::string(static_cast<std::size_t>(kMaxXMLPartSize), ' ') + "</a>";
    try {
        parseXMLFile(*parser, write("big.xml", big));
        FAIL() << "parsed";
    } catch (const qvXMLException& e) {
        EXPECT_EQ(detailOf(e), u"Error Parsing file: the part holds 64 MB, more than the 64 MB a part may hold");
    }
}

// An element with more attributes than any real one is refused before the library builds it, whose
// attribute map would take time with the square of their number.
TEST_F(XMLPlatformTest, CrowdedElementsAreRefusedWhileParsing) {
    const auto element = [](std::size_t attributes) {
        std::string text = "<r><e";
        for (std::size_t i = 0; i < attributes; ++i) text += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
        return text + "/></r>";
    };
    EXPECT_NO_THROW(parseXMLFile(*parser, write("most.xml", element(kMaxXMLAttributes))));
    for (const std::size_t attributes : {kMaxXMLAttributes + 1, std::size_t{200000}}) {
        try {
            parseXMLFile(*parser, write("crowded.xml", element(attributes)));
            ADD_FAILURE() << attributes << " parsed";
        } catch (const qvXMLException& e) {
            EXPECT_EQ(detailOf(e), kXMLTooManyAttributes) << attributes;
        }
        EXPECT_EQ(parser->getDocument(), nullptr);
    }
}

// A parse that needs more memory than its budget allows ends in the error model with that reason,
// and the parser gives the same kind of answer when asked again (the library refuses to reset a
// parser that ran out of memory; that refusal must not escape as a foreign exception).
TEST_F(XMLPlatformTest, MemoryCapEndsTheParseClearly) {
    std::string big = "<a>";
    for (int i = 0; i < 20000; ++i) big += "<b c=\"" + std::to_string(i) + "\">text</b>";
    big += "</a>";
    const std::u16string path = write("big.xml", big);
    XMLMemoryBudget budget(256 * 1024);
    XMLParserPtr small = constructXMLParser(budget);
    try {
        parseXMLFile(*small, path);
        FAIL() << "parsed";
    } catch (const qvXMLException& e) {
        EXPECT_EQ(detailOf(e), u"Error Parsing file: the part is too complex to read within 1 MB of memory");
    }
    for (const std::u16string& again : {path, write("tiny.xml", "<a/>")}) {
        try {
            parseXMLFile(*small, again);
        } catch (const qvXMLGeneralException&) {
        }
    }
    EXPECT_NE(parseXMLFile(*parser, path), nullptr);
}

// Documents open at the same time (an embedded package's parts while a part of its container is
// open) share one budget: a part that fits alone is refused while another holds the memory, and is
// read once that one is let go.
TEST_F(XMLPlatformTest, OpenDocumentsShareOneBudget) {
    std::string text = "<a>";
    for (int i = 0; i < 20000; ++i) text += "<b c=\"" + std::to_string(i) + "\">text</b>";
    const std::u16string part = write("part.xml", text + "</a>");
    XMLMemoryBudget unlimited(std::numeric_limits<std::size_t>::max());
    std::size_t one = 0;
    {
        XMLParserPtr alone = constructXMLParser(unlimited);
        parseXMLFile(*alone, part);
        one = unlimited.inUse();
    }
    EXPECT_EQ(unlimited.inUse(), 0u) << "a parser gives back what it took";

    XMLMemoryBudget budget(one * 3 / 2);
    XMLParserPtr first = constructXMLParser(budget);
    ASSERT_NE(parseXMLFile(*first, part), nullptr);
    EXPECT_THROW(parseXMLFile(*constructXMLParser(budget), part), qvXMLException);
    first.reset();
    EXPECT_NE(parseXMLFile(*constructXMLParser(budget), part), nullptr);
}

TEST_F(XMLPlatformTest, WrittenDocumentParsesToTheSameTreeAndNamespaces) {
    const char* source =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<p:sld xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
        "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
        "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" mc:Ignorable=\"a\">"
        "<p:cSld><p:pic><a:blip r:embed=\"rId2\" cstate=\"print\"/><t xml:space=\"preserve\"> x &amp; \xc3\xa9 </t>"
        "</p:pic></p:cSld><v xmlns=\"urn:schemas-microsoft-com:vml\"><shape/></v></p:sld>";
    DOMDocument* doc = parseXMLFile(*parser, write("in.xml", source));
    std::u16string out = u16(dir / "out.xml");
    writeXMLFile(doc, out);

    XMLParserPtr again = constructXMLParser();
    DOMDocument* reread = parseXMLFile(*again, out);
    auto before = xml::elementsNS(doc, u"http://schemas.openxmlformats.org/drawingml/2006/main", u"blip");
    auto after = xml::elementsNS(reread, u"http://schemas.openxmlformats.org/drawingml/2006/main", u"blip");
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(getAttributeText(after[0]->getAttributes(), u"embed",
                               u"http://schemas.openxmlformats.org/officeDocument/2006/relationships"),
              u"rId2");
    EXPECT_TRUE(doc->getDocumentElement()->isEqualNode(reread->getDocumentElement()));
    EXPECT_EQ(xml::elementsNS(reread, u"urn:schemas-microsoft-com:vml", u"shape").size(), 1u);
    EXPECT_EQ(xml::textOf(xml::firstElementNS(reread, u"", u"t")), u" x & \u00e9 ");
    EXPECT_EQ(before.size(), after.size());
}

TEST_F(XMLPlatformTest, AttributeOperations) {
    DOMDocument* doc = parseXMLFile(
        *parser, write("attr.xml", "<a xmlns:r=\"urn:r\" n=\"12ab\" w=\"ab\" s=\" -7\" d=\"2.5\" e=\"\" big=\"99999999999\" "
                                   "r:id=\"rId5\"/>"));
    DOMNamedNodeMap* attrs = doc->getDocumentElement()->getAttributes();
    struct IntCase { const char16_t* name; std::int32_t value; } ints[] = {
        {u"n", 12}, {u"w", 0}, {u"s", -7}, {u"d", 2}, {u"e", 0}, {u"big", 2147483647}};
    for (const auto& c : ints) EXPECT_EQ(getIntAttribute(attrs, c.name, u""), c.value) << xml::str(c.name).size();
    EXPECT_DOUBLE_EQ(getDoubleAttribute(attrs, u"d", u""), 2.5);
    EXPECT_DOUBLE_EQ(getDoubleAttribute(attrs, u"w", u""), 0.0);

    EXPECT_EQ(getAttributeText(attrs, u"absent", u""), u"");
    EXPECT_FALSE(attributeExists(attrs, u"absent", u""));
    EXPECT_TRUE(attributeExists(attrs, u"e", u""));
    EXPECT_EQ(getAttributeText(attrs, u"id", u"urn:r"), u"rId5");
    EXPECT_FALSE(attributeExists(attrs, u"id", u""));  // plain name look-up needs the qualified name

    setAttributeText(attrs, u"rId9", u"id", u"urn:r");
    EXPECT_EQ(getAttributeText(attrs, u"id", u"urn:r"), u"rId9");
    setAttributeText(attrs, u"x", u"absent", u"");
    EXPECT_FALSE(attributeExists(attrs, u"absent", u""));

    dropAttribute(attrs, u"id", u"urn:r");
    dropAttribute(attrs, u"n", u"");
    EXPECT_FALSE(attributeExists(attrs, u"id", u"urn:r"));
    EXPECT_THROW(dropAttribute(attrs, u"n", u""), qvDOMException);
    writeXMLFile(doc, u16(dir / "dropped.xml"));
    std::string written = trmtest::readFile(dir / "dropped.xml");
    EXPECT_EQ(written.find("rId"), std::string::npos);
    EXPECT_EQ(written.find("12ab"), std::string::npos);
}

TEST_F(XMLPlatformTest, WriteFailuresAreReported) {
    DOMDocument* doc = parseXMLFile(*parser, write("w.xml", "<a>text</a>"));
    EXPECT_THROW(writeXMLFile(doc, u16(dir / "missing" / "out.xml")), FileCreateException);

    os::injectFault(os::FaultPoint::Write, ENOSPC, 1000);
    EXPECT_THROW(writeXMLFile(doc, u16(dir / "full.xml")), IOException);
    os::clearFaults();
}

TEST(XMLPlatformDown, ParsersNeedThePlatform) {
    // The global environment holds one use; drop it for a moment.
    releaseXMLPlatform();
    EXPECT_FALSE(isXMLPlatformUp());
    EXPECT_THROW(constructXMLParser(), qvXMLGeneralException);
    acquireXMLPlatform();
    EXPECT_NE(constructXMLParser(), nullptr);
}

TEST_F(XMLPlatformTest, RelationshipsDocumentAndExtraPlatformUse) {
    {
        XMLPlatformUse extra;  // a second use neither initialises again nor terminates on release
    }
    ASSERT_TRUE(isXMLPlatformUp());
    DOMDocument* doc = createRelationshipsDocument();
    DOMElement* root = doc->getDocumentElement();
    EXPECT_EQ(xml::str(root->getLocalName()), u"Relationships");
    EXPECT_EQ(xml::str(root->getNamespaceURI()), u"http://schemas.openxmlformats.org/package/2006/relationships");
    writeXMLFile(doc, u16(dir / "rels.xml"));
    doc->release();
    DOMDocument* reread = parseXMLFile(*parser, u16(dir / "rels.xml"));
    EXPECT_EQ(xml::str(reread->getDocumentElement()->getNamespaceURI()),
              u"http://schemas.openxmlformats.org/package/2006/relationships");
}

} // namespace
