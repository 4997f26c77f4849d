// Writes small presentations as real zip files: a master with its layouts, slides, pictures and
// whatever parts a test adds, with their content types and relationships.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "PptxTestSupport.h"

// Tests fill the fields, then entries() turns them into the named parts of a package and write()
// zips those. Parts refer to each other by relationship ids counted up from fixed starts, so the
// extra relationships a test gives must use ids other than the generated ones.
class PresentationBuilder {
public:
    double widthInches = 10;
    double heightInches = 7.5;
    // Layouts in the order of the master's layout id list (names slideLayoutN.xml).
    std::vector<int> layoutOrder = {1};
    std::string masterTree;
    // Keyed by the N of slideLayoutN.xml. A number that layoutOrder lacks is ignored, and a listed
    // layout without an entry gets an empty tree.
    std::map<int, std::string> layoutTrees;
    std::map<int, std::string> layoutExtraRels;
    std::string masterExtraRels;
    std::vector<std::pair<std::string, std::string>> slides; // tree, extra relationships
    // Appended as given after the generated parts. A name with an extension other than png, rels,
    // xml, vml or bin needs its own element in overrides to have a content type.
    std::vector<std::pair<std::string, std::string>> parts;  // name, bytes
    // An xml part added by a test is plain application/xml unless an Override element here names
    // it.
    std::string overrides;

    void addSlide(const std::string& tree, const std::string& extraRels = "") { slides.emplace_back(tree, extraRels); }
    void add(const std::string& name, const std::string& bytes) { parts.emplace_back(name, bytes); }

    std::vector<std::pair<std::string, std::string>> entries() const {
        using namespace pptxfix;
        std::vector<std::pair<std::string, std::string>> e;
        std::string types = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Types "
                            "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                            "<Default Extension=\"png\" ContentType=\"image/png\"/>"
                            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package."
                            "relationships+xml\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                            "<Default Extension=\"vml\" ContentType=\"application/vnd.openxmlformats-"
                            "officedocument.vmlDrawing\"/><Default Extension=\"bin\" ContentType=\"application/"
                            "vnd.openxmlformats-officedocument.oleObject\"/>"
                            "<Override PartName=\"/ppt/presentation.xml\" ContentType=\"application/vnd."
                            "openxmlformats-officedocument.presentationml.presentation.main+xml\"/>" +
                            overrides + "</Types>";
        e.emplace_back("[Content_Types].xml", types);
        e.emplace_back("_rels/.rels",
                       relsXml("<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                               "2006/relationships/officeDocument\" Target=\"ppt/presentation.xml\"/>"));
        std::string slideIds;
        std::string presentationRels = relXml("rId1", "slideMaster", "slideMasters/slideMaster1.xml");
        for (std::size_t i = 0; i < slides.size(); ++i) {
            std::string n = std::to_string(i + 1);
            // Slide ids start at 256, the lowest the format allows, and relationship ids at rId10,
            // clear of the master's rId1. The third slide (i = 2) gets id 258, rId12 and
            // slide3.xml.
            slideIds += "<p:sldId id=\"" + std::to_string(256 + i) + "\" r:id=\"rId" + std::to_string(10 + i) + "\"/>";
            presentationRels += relXml("rId" + std::to_string(10 + i), "slide", "slides/slide" + n + ".xml");
        }
        e.emplace_back("ppt/presentation.xml",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><p:presentation" + kNs +
                           "><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst>"
                           "<p:sldIdLst>" + slideIds + "</p:sldIdLst><p:sldSz cx=\"" + emu(widthInches) +
                           "\" cy=\"" + emu(heightInches) + "\"/><p:notesSz cx=\"6858000\" cy=\"9144000\"/>"
                           "</p:presentation>");
        e.emplace_back("ppt/_rels/presentation.xml.rels", relsXml(presentationRels));

        std::string layoutIds;
        std::string masterRels = masterExtraRels;
        for (std::size_t i = 0; i < layoutOrder.size(); ++i) {
            std::string n = std::to_string(layoutOrder[i]);
            // Layout ids go on from the master's 2147483648, because masters and layouts share one
            // range of ids that must not repeat. With layoutOrder {3, 1}, layout 3 gets 2147483649
            // and rId20, layout 1 gets 2147483650 and rId21.
            layoutIds += "<p:sldLayoutId id=\"" + std::to_string(2147483649u + i) + "\" r:id=\"rId" +
                         std::to_string(20 + i) + "\"/>";
            masterRels += relXml("rId" + std::to_string(20 + i), "slideLayout", "../slideLayouts/slideLayout" + n + ".xml");
        }
        std::string master = part("sldMaster", masterTree);
        // The layout list goes in just before the last closing tag of the master. If part() gave
        // no such tag, rfind would return npos and insert would throw std::out_of_range.
        master.insert(master.rfind("</p:sldMaster>"), "<p:sldLayoutIdLst>" + layoutIds + "</p:sldLayoutIdLst>");
        e.emplace_back("ppt/slideMasters/slideMaster1.xml", master);
        e.emplace_back("ppt/slideMasters/_rels/slideMaster1.xml.rels", relsXml(masterRels));
        for (int n : layoutOrder) {
            std::string name = "slideLayout" + std::to_string(n) + ".xml";
            auto tree = layoutTrees.find(n);
            auto rels = layoutExtraRels.find(n);
            e.emplace_back("ppt/slideLayouts/" + name, part("sldLayout", tree == layoutTrees.end() ? "" : tree->second));
            // rId1 leads back to the master, so layoutExtraRels must use other ids.
            e.emplace_back("ppt/slideLayouts/_rels/" + name + ".rels",
                           relsXml(relXml("rId1", "slideMaster", "../slideMasters/slideMaster1.xml") +
                                   (rels == layoutExtraRels.end() ? "" : rels->second)));
        }
        for (std::size_t i = 0; i < slides.size(); ++i) {
            std::string n = std::to_string(i + 1);
            e.emplace_back("ppt/slides/slide" + n + ".xml", slide(slides[i].first));
            // Every slide uses the first layout of layoutOrder, which therefore must not be empty
            // once there is a slide.
            e.emplace_back("ppt/slides/_rels/slide" + n + ".xml.rels",
                           relsXml(relXml("rId1", "slideLayout", "../slideLayouts/slideLayout" +
                                                                      std::to_string(layoutOrder.front()) + ".xml") +
                                   slides[i].second));
        }
        // A part with the name of a generated one does not replace it but becomes a second entry.
        e.insert(e.end(), parts.begin(), parts.end());
        return e;
    }

    // Each entry goes through a file of its own, since addFile takes a path. A failed ASSERT only
    // leaves this function; the calling test goes on unless it checks for fatal failures.
    void write(const std::filesystem::path& path) const {
        trmtest::TempDir dir;
        ZipWriter::Handle* zip = ZipWriter::create(path.u16string(), nullptr);
        ASSERT_NE(zip, nullptr);
        int n = 0;
        for (const auto& [name, bytes] : entries()) {
            auto file = dir / ("e" + std::to_string(n++));
            trmtest::writeFile(file, bytes);
            // Widening char by char is right for ASCII names only.
            ASSERT_EQ(ZipWriter::addFile(zip, std::u16string(name.begin(), name.end()), file.u16string()),
                      ZipWriter::ResultOk);
        }
        ASSERT_EQ(ZipWriter::close(zip), ZipWriter::ResultOk);
    }
};

// Entries of a zip file read by Python's zipfile (an independent reader): name -> bytes. Empty
// when the archive does not read or a CRC is wrong.
inline std::map<std::string, std::string> readPackage(const std::filesystem::path& path) {
    // The bytes travel as hex, one entry to a line, so that tabs and line ends inside them cannot
    // be taken for separators. testzip names the first damaged entry, which becomes exit code 1.
    auto r = trmtest::run({trmtest::python(), "-c",
                           "import zipfile,sys,binascii\n"
                           "z=zipfile.ZipFile(sys.argv[1])\n"
                           "if z.testzip(): sys.exit(1)\n"
                           "for i in z.infolist():\n"
                           "  print(i.filename+'\\t'+binascii.hexlify(z.read(i)).decode())\n",
                           path.string()});
    std::map<std::string, std::string> out;
    if (r.exitCode != 0) return out;
    std::size_t start = 0;
    while (start < r.output.size()) {
        std::size_t end = r.output.find('\n', start);
        if (end == std::string::npos) end = r.output.size();
        std::string line = r.output.substr(start, end - start);
        start = end + 1;
        std::size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        std::string bytes;
        // Two hex digits make a byte: 504b gives P and K. An odd last character, such as the
        // carriage return of a Windows line end, is left out.
        for (std::size_t i = tab + 1; i + 1 < line.size(); i += 2)
            bytes.push_back(static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16)));
        out[line.substr(0, tab)] = bytes;
    }
    return out;
}
