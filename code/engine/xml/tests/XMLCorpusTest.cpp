// Every XML part of every package of the shared corpus: what the serialiser writes parses again
// into the same tree, namespaces and prefixes included. Packages are unpacked by Python's zipfile.
#include <filesystem>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/xml/XMLPlatform.h"
#include "engine/xml/XMLStrings.h"

namespace {

namespace fs = std::filesystem;

// Arguments: pairs of package and folder. The XML parts of each package go to its folder; a
// package that does not read (the corpus has a few) leaves its folder empty.
const char* kUnpack = R"(
import sys, zipfile, os, shutil
for src, dst in zip(sys.argv[1::2], sys.argv[2::2]):
    try:
        with zipfile.ZipFile(src) as z:
            for i, info in enumerate(z.infolist()):
                n = info.filename.lower()
                if n.endswith(('.xml', '.rels', '.vml')) and not info.is_dir():
                    with open(os.path.join(dst, '%04d.xml' % i), 'wb') as f:
                        f.write(z.read(info))
    except Exception:
        shutil.rmtree(dst)
        os.mkdir(dst)
)";

std::vector<fs::path> packages() {
    return trmtest::corpusFiles("office", {".docx", ".pptx", ".xlsx", ".xlsm", ".pptm", ".ppsx"});
}

int countElements(const xercesc::DOMNode* node) {
    int n = 0;
    for (auto* c = node->getFirstChild(); c; c = c->getNextSibling())
        if (c->getNodeType() == xercesc::DOMNode::ELEMENT_NODE) n += 1 + countElements(c);
    return n;
}

// Unpacks the packages' XML parts with one start of Python: the folder of each.
std::vector<fs::path> unpack(const std::vector<fs::path>& files, const fs::path& into) {
    std::vector<std::string> argv = {trmtest::python(), "-c", kUnpack};
    std::vector<fs::path> folders;
    for (const fs::path& package : files) {
        folders.push_back(into / std::to_string(folders.size()));
        fs::create_directory(folders.back());
        argv.push_back(package.string());
        argv.push_back(folders.back().string());
    }
    const auto unpacked = trmtest::run(argv);
    EXPECT_EQ(unpacked.exitCode, 0) << unpacked.output;
    return folders;
}

int partsIn(const fs::path& folder) {
    return static_cast<int>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

class XMLCorpus : public trmtest::CorpusShareTest {};

TEST_P(XMLCorpus, SerialisedPartsParseAgainUnchanged) {
    TRM_REQUIRE_CORPUS("office");
    XMLPlatformUse platform;
    trmtest::TempDir dir;
    const auto files = share(packages());
    const auto folders = unpack(files, dir.path());
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Listed before the loop writes its copies beside them.
        const std::vector<fs::directory_entry> parts(fs::directory_iterator(folders[i]), fs::directory_iterator{});
        for (const auto& entry : parts) {
            XMLParserPtr parser = constructXMLParser();
            xercesc::DOMDocument* doc = nullptr;
            try {
                doc = parseXMLFile(*parser, entry.path().u16string());
            } catch (const qvXMLGeneralException& e) {
                ADD_FAILURE() << files[i].filename() << " " << entry.path().filename() << ": " << e.what();
                continue;
            }
            std::u16string out = entry.path().u16string() + u".out";
            writeXMLFile(doc, out);
            XMLParserPtr again = constructXMLParser();
            xercesc::DOMDocument* reread = parseXMLFile(*again, out);
            ASSERT_TRUE(doc->getDocumentElement()->isEqualNode(reread->getDocumentElement()))
                << files[i].filename() << " " << entry.path().filename();
            EXPECT_EQ(countElements(doc), countElements(reread));
        }
    }
}

TRM_CORPUS_SHARES(XMLCorpus);

// The shares together see many parts: the corpus is not left mostly unread.
TEST(XMLCorpusParts, ThePackagesHoldOverAThousandParts) {
    TRM_REQUIRE_CORPUS("office");
    trmtest::TempDir dir;
    int parts = 0;
    for (const fs::path& folder : unpack(packages(), dir.path()))
        parts += partsIn(folder);
    EXPECT_GT(parts, 1000);
}

} // namespace
