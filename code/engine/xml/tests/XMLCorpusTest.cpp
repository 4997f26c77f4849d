// Every XML part of every package of the shared corpus: what the serialiser writes parses again
// into the same tree, namespaces and prefixes included. Packages are unpacked by Python's zipfile.
#include <filesystem>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/xml/XMLPlatform.h"
#include "engine/xml/XMLStrings.h"

namespace {

const char* kUnpack = R"(
import sys, zipfile, os
src, dst = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(src) as z:
    for i, info in enumerate(z.infolist()):
        n = info.filename.lower()
        if n.endswith(('.xml', '.rels', '.vml')) and not info.is_dir():
            with open(os.path.join(dst, '%04d.xml' % i), 'wb') as f:
                f.write(z.read(info))
)";

int countElements(const xercesc::DOMNode* node) {
    int n = 0;
    for (auto* c = node->getFirstChild(); c; c = c->getNextSibling())
        if (c->getNodeType() == xercesc::DOMNode::ELEMENT_NODE) n += 1 + countElements(c);
    return n;
}

TEST(XMLCorpus, SerialisedPartsParseAgainUnchanged) {
    TRM_REQUIRE_CORPUS("office");
    XMLPlatformUse platform;
    int parts = 0;
    for (const auto& package : trmtest::corpusFiles("office", {".docx", ".pptx", ".xlsx", ".xlsm", ".pptm", ".ppsx"})) {
        trmtest::TempDir dir;
        auto unpacked = trmtest::run({"/usr/bin/python3", "-c", kUnpack, package.string(), dir.path().string()});
        if (unpacked.exitCode != 0) continue;  // not a readable zip (the corpus has a few)
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            XMLParserPtr parser = constructXMLParser();
            xercesc::DOMDocument* doc = nullptr;
            try {
                doc = parseXMLFile(*parser, entry.path().u16string());
            } catch (const qvXMLGeneralException& e) {
                ADD_FAILURE() << package.filename() << " " << entry.path().filename() << ": " << e.what();
                continue;
            }
            std::u16string out = entry.path().u16string() + u".out";
            writeXMLFile(doc, out);
            XMLParserPtr again = constructXMLParser();
            xercesc::DOMDocument* reread = parseXMLFile(*again, out);
            ASSERT_TRUE(doc->getDocumentElement()->isEqualNode(reread->getDocumentElement()))
                << package.filename() << " " << entry.path().filename();
            EXPECT_EQ(countElements(doc), countElements(reread));
            ++parts;
        }
    }
    EXPECT_GT(parts, 1000);
}

} // namespace
