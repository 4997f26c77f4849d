/*
 * Checks the three tag functions end to end on small PDFs built on the spot in a temporary
 * directory. Tests of the writer start from a chosen XMP packet or Info dictionary, tag the file,
 * then read it back through the library and search the saved packet or ask outside programs such
 * as qpdf and pdfinfo. Tests of the parser bypass the writer by planting the tag text in the Info
 * entry, which is read first. The last test looks at the symbols of the built library itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "PdfBuilder.h"
#include "TestSupport.h"
#include "platform/os/Files.h"
#include "platform/pdflib/Document.h"
#include "qvpdf/qvpdftag/qvpdftag.h"

namespace {

using trmtest::PdfBuilder;

std::u16string wide(const std::filesystem::path& p) {
    return os::fromNativePath(p.string());
}

// The search goes on one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// A packet with LF line ends that already holds another schema entry and a PDF/A identification.
// Its bag and container close side by side with no white space between them, so it covers
// insertion into a foreign container written in another layout.
const char* const kOtherSchema =
    "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
    "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
    "<rdf:Description rdf:about=\"\" xmlns:pdfaExtension=\"http://www.aiim.org/pdfa/ns/extension/\"\n"
    " xmlns:pdfaSchema=\"http://www.aiim.org/pdfa/ns/schema#\" "
    "xmlns:pdfaProperty=\"http://www.aiim.org/pdfa/ns/property#\">\n"
    "<pdfaExtension:schemas><rdf:Bag><rdf:li rdf:parseType=\"Resource\">\n"
    "<pdfaSchema:schema>Other</pdfaSchema:schema><pdfaSchema:namespaceURI>http://ns.example.com/other/</"
    "pdfaSchema:namespaceURI>\n"
    "<pdfaSchema:prefix>oth</pdfaSchema:prefix></rdf:li></rdf:Bag></pdfaExtension:schemas>\n"
    "</rdf:Description>\n"
    "<rdf:Description rdf:about=\"\" "
    "xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\"><pdfaid:part>1</pdfaid:part>"
    "<pdfaid:conformance>B</pdfaid:conformance></rdf:Description>\n"
    "</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";

class PDFTag : public ::testing::Test {
protected:
    // A one-page PDF; xmp (when not empty) becomes its metadata stream, info its Info dictionary.
    std::filesystem::path pdf(const std::string& name, const std::string& xmp = {},
                              const std::string& info = {}) {
        // The stream and the Info object are added before build(), which takes the references to
        // them as ready text for the catalog and the trailer.
        PdfBuilder b;
        std::string catalog, trailer;
        if (!xmp.empty())
            catalog = "/Metadata " + trmtest::ref(b.addStream("/Type /Metadata /Subtype /XML", xmp));
        if (!info.empty())
            trailer = "/Info " + trmtest::ref(b.add(info));
        b.addPage("<< >>", "0 0 m 72 72 l S");
        trmtest::writeFile(dir / name, b.build(catalog, trailer));
        return dir / name;
    }
    std::string metadataOf(const std::filesystem::path& file) {
        // Opening the file again makes the text the one that was saved, not the state of a
        // document in memory.
        auto doc = pdflib::Document::open(wide(file));
        return doc->catalog().get("Metadata").storedData(1 << 20);
    }
    struct Read {
        bool ok = false;
        PDFSettingsInfo settings;
        // No tag can give -1, since a size is made of digits only; finding it after a call proves
        // that the output was not written.
        std::int64_t size = -1;
        PDFVersionInfo version;
    };
    Read read(const std::filesystem::path& file) {
        Read r;
        r.ok = QVPDFTagRead(wide(file).c_str(), &r.settings, &r.size, &r.version);
        return r;
    }

    // These pack to the "359600" that several tests look for: 0x35 for both permissions and
    // quality 5, 0x96 for 150, then 0x00.
    const PDFSettingsInfo settings{5, 150, true, true, false};
    trmtest::TempDir dir;
};

TEST_F(PDFTag, WriteThenReadOnEveryKindOfPacket) {
    struct Case {
        const char* what;
        std::string xmp;
    } cases[] = {
        {"no XMP at all", {}},
        {"LF packet without schemas",
         "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
         "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n<rdf:Description "
         "rdf:about=\"\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:format>application/pdf</dc:format></"
         "rdf:Description>\n"
         "</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>"},
        {"existing schemas container", kOtherSchema},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same file name, so it starts from an untagged PDF.
        const auto file = pdf("t.pdf", c.xmp);
        ASSERT_TRUE(QVPDFTagWrite(wide(file).c_str(), settings, false)) << c.what;
        const Read r = read(file);
        ASSERT_TRUE(r.ok) << c.what;
        EXPECT_EQ(r.settings.jpegQuality, 5);
        EXPECT_EQ(r.settings.targetPpi, 150);
        EXPECT_TRUE(r.settings.allowJPEGConversion && r.settings.allowResizing);
        EXPECT_FALSE(r.settings.deletePrivateAppData);
        // Version 9.1.4 as one number: 9 * 100 + 1 * 10 + 4 = 914.
        EXPECT_EQ(r.version.major * 100 + r.version.minor * 10 + r.version.build, 914);
        EXPECT_FALSE(r.version.serverEdition);
        // The size in the tag is taken before the last write, so equality shows that this write
        // left the length unchanged.
        EXPECT_EQ(r.size, static_cast<std::int64_t>(std::filesystem::file_size(file))) << c.what;

        const std::string metadata = metadataOf(file);
        EXPECT_EQ(count(metadata, "<pdfaSchema:schema>Trimora tag schema</pdfaSchema:schema>"), 1u) << c.what;
        // The count is 1 in every case: a packet without a container gains one, and a packet that
        // has one gets no second.
        EXPECT_EQ(count(metadata, "<pdfaExtension:schemas>"), 1u) << c.what;
        EXPECT_NE(metadata.find("-359600-"), std::string::npos) << metadata;
        // The other program's entry must survive beside the new one.
        if (c.xmp == kOtherSchema) {
            EXPECT_NE(metadata.find("<pdfaSchema:schema>Other</pdfaSchema:schema>"), std::string::npos);
        }
        // The test looks for qpdf's message in its output, so a failure to run the program fails
        // it as well.
        EXPECT_NE(trmtest::run({"qpdf", "--check", file.string()})
                      .output.find("No syntax or stream encoding errors"),
                  std::string::npos);

        // A second write finds the property and only changes its value.
        ASSERT_TRUE(QVPDFTagWrite(wide(file).c_str(), {9, 96, false, false, true}, true));
        const std::string again = metadataOf(file);
        // A second entry here would mean that the writer had not recognised its own property.
        EXPECT_EQ(count(again, "Trimora tag schema"), 1u) << c.what;
        const Read r2 = read(file);
        // The second call changes every setting and the edition: quality 9 with private data
        // deletion is 0x40 + 9 = 0x49, and 96 is 0x60, so the settings part becomes "496000"
        // behind an "S".
        EXPECT_TRUE(r2.ok && r2.version.serverEdition && r2.settings.jpegQuality == 9 &&
                    r2.settings.targetPpi == 96);
    }
}

TEST_F(PDFTag, IndependentReadersSeeTheTag) {
    const auto file = pdf("seen.pdf");
    ASSERT_TRUE(QVPDFTagWrite(wide(file).c_str(), settings, false));
    // The text stops before the size, which depends on the file built.
    const std::string tag = "D9.1.4-359600-";
    // The element name proves that the property is stored under the expected prefix and not under
    // one made up by the library.
    EXPECT_NE(trmtest::run({"pdfinfo", "-meta", file.string()}).output.find("<trmaPDF:trmaTag>" + tag),
              std::string::npos);
    if (trmtest::haveProgram("exiftool")) { // a developer's extra check; CI has pdfinfo only
        EXPECT_NE(trmtest::run({"exiftool", "-XMP-trmaPDF:all", file.string()}).output.find(tag),
                  std::string::npos);
    }
}

// The tag's size has one digit more than the size before it was written: the second pass
// writes a longer number than the first, so only a third pass records the file's own size.
TEST_F(PDFTag, RecordedSizeIsTheFilesWhenTheSizeGainsADigit) {
    // Bytes no compression shortens, so each one of padding is one of the file.
    auto padded = [&](std::size_t pad) {
        std::string noise(pad, '\0');
        // A fixed seed gives the same bytes in each run, so the file sizes can be repeated.
        std::uint32_t state = 1;
        for (char& c : noise)
            c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
        PdfBuilder b;
        const int padding = b.addStream("", noise);
        b.addPage("<< >>", "0 0 m 72 72 l S");
        // The catalog refers to the padding stream, so it stays reachable and is not an orphan
        // that a save might drop.
        trmtest::writeFile(dir / "pad.pdf", b.build("/Padding " + trmtest::ref(padding)));
        return std::filesystem::file_size(dir / "pad.pdf");
    };
    // What one write adds, then a file that many bytes below 10,000 that ends above it.
    const std::uintmax_t small = padded(1000);
    ASSERT_TRUE(QVPDFTagWrite(wide(dir / "pad.pdf").c_str(), settings, false));
    // This is the growth from all passes together, since QVPDFTagWrite may save more than once.
    const std::uintmax_t growth = std::filesystem::file_size(dir / "pad.pdf") - small;
    // Everything but the padding takes small - 1000 bytes, so this padding aims at a file of 10000
    // - growth / 2. With small 1600 and growth 2000 it is 1000 + 9000 - 1600 = 8400, for a file of
    // about 9000 that ends near 11000.
    const std::uintmax_t before = padded(1000 + (10000 - growth / 2) - small);
    ASSERT_LT(before, 10000u);
    ASSERT_TRUE(QVPDFTagWrite(wide(dir / "pad.pdf").c_str(), settings, false));
    const std::uintmax_t after = std::filesystem::file_size(dir / "pad.pdf");
    // Without this check the test could pass on a file that never crossed the limit and so show
    // nothing.
    ASSERT_GE(after, 10000u) << "the size did not gain a digit";
    // Were writing to stop one pass earlier, the tag would hold a size that the longer number had
    // already changed.
    EXPECT_EQ(read(dir / "pad.pdf").size, static_cast<std::int64_t>(after));
}

TEST_F(PDFTag, InfoEntryIsReadFirstAndEmptiedByTheWriter) {
    // The settings byte 2A is 0x20 + 0xA: JPEG conversion without resizing, and quality 10. The
    // Title is there to show that other entries are left alone.
    const auto file = pdf("info.pdf", {}, "<< /trmaTag (D9.0.0-2A9600-1000) /Title (Kept) >>");
    Read r = read(file);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.version.major * 100 + r.version.minor * 10 + r.version.build, 900);
    EXPECT_EQ(r.size, 1000);
    EXPECT_EQ(r.settings.jpegQuality, 0xA);

    ASSERT_TRUE(QVPDFTagWrite(wide(file).c_str(), settings, false));
    auto doc = pdflib::Document::open(wide(file));
    // The entry must read as empty, or the old tag would keep hiding the new XMP property.
    EXPECT_EQ(doc->infoText("trmaTag"), "");
    EXPECT_EQ(doc->infoText("Title"), "Kept");
    r = read(file);
    EXPECT_TRUE(r.ok);
    // Build 4 instead of the old 0 shows that the value now comes from the XMP property.
    EXPECT_EQ(r.version.build, 4);
}

TEST_F(PDFTag, TagTextsThatParseAndThatDoNot) {
    // Rows that must fail give only the text and false; the loop leaves them before it looks at
    // the other fields.
    struct Row {
        const char* text;
        bool ok;
        int major = 0, minor = 0, build = 0;
        bool server = false;
        int quality = 0, ppi = 0;
        bool resizing = false, jpeg = false, privateData = false;
        std::int64_t size = 0;
    } rows[] = {
        {"D9.1.4-359600-123456", true, 9, 1, 4, false, 5, 150, true, true, false, 123456},
        {"S10.2.7-FF0401-99", true, 10, 2, 7, true, 15, 260, true, true, true, 99},
        {"D9x.1.4-359600-1", true, 9, 1, 4, false, 5, 150, true, true, false, 1}, // other characters pass
        {"D9.1.4-359600-9223372036854775807", true, 9, 1, 4, false, 5, 150, true, true, false, INT64_MAX},
        {"D9.1.4-359600-", true, 9, 1, 4, false, 5, 150, true, true, false, 0}, // an empty size reads as 0
        {"D9.1-359600-1", false},     // two numbers
        {"D9.1.4.0-359600-1", false}, // four numbers
        {"D9.1.-359600-1", false},    // a "." at the end
        {"X9.1.4-359600-1", false},
        {"D9.1.4-3596-1", false},     // two bytes
        {"D9.1.4-35960011-1", false}, // four bytes
        {"D9.1.4-359600-12a", false},
        {"D9.1.4-359600-1-2", false},
        {"D9.1.4-359600-99999999999999999999", false}, // beyond 64 bits
        {"D99999999999.1.4-359600-1", false},          // beyond int
        {"D9.1.4", false},
    };
    for (const Row& row : rows) {
        // The file has no XMP, so a refused text cannot be replaced by a tag from there. The texts
        // hold no brackets or backslashes and so need no escaping inside the PDF string.
        const auto file = pdf("p.pdf", {}, std::string("<< /trmaTag (") + row.text + ") >>");
        const Read r = read(file);
        ASSERT_EQ(r.ok, row.ok) << row.text;
        // The yes-or-no function must agree with the full read on every row.
        EXPECT_EQ(QVPDFTagIsAlreadyOptimized(wide(file).c_str()), row.ok) << row.text;
        if (!row.ok) {
            // In "D9.1.4-359600-12a" the version and settings parse before the size fails, yet
            // nothing may reach the caller's records, because QVPDFTagRead copies them only after
            // complete success.
            EXPECT_EQ(r.size, -1) << "outputs untouched: " << row.text;
            continue;
        }
        EXPECT_EQ(r.version.major, row.major) << row.text;
        EXPECT_EQ(r.version.minor, row.minor) << row.text;
        EXPECT_EQ(r.version.build, row.build) << row.text;
        EXPECT_EQ(r.version.serverEdition, row.server) << row.text;
        EXPECT_EQ(r.settings.jpegQuality, row.quality) << row.text;
        EXPECT_EQ(r.settings.targetPpi, row.ppi) << row.text;
        EXPECT_EQ(r.settings.allowResizing, row.resizing) << row.text;
        EXPECT_EQ(r.settings.allowJPEGConversion, row.jpeg) << row.text;
        EXPECT_EQ(r.settings.deletePrivateAppData, row.privateData) << row.text;
        EXPECT_EQ(r.size, row.size) << row.text;
    }
}

TEST_F(PDFTag, FilesThatCannotBeTaggedAreLeftAsTheyWere) {
    std::vector<std::filesystem::path> files;
    // A schemas container whose bag is not closed where the entry belongs.
    files.push_back(pdf(
        "odd.pdf", std::string(kOtherSchema)
                       .replace(std::string(kOtherSchema).find("</rdf:Bag>"), 10, "</rdf:Bag><rdf:Seq/>")));
    // This packet is not well-formed XML and has no closing tags to insert before.
    files.push_back(pdf("broken.pdf", "<x:xmpmeta><rdf:RDF><unclosed"));
    const auto plain = pdf("plain.pdf");
    // The user password is empty, so these files open without one, but each forbids one action:
    // changing the document or extracting from it.
    for (const char* restriction : {"--modify=none", "--extract=n"}) {
        const auto out = dir / (std::string("locked") + restriction + ".pdf");
        ASSERT_EQ(trmtest::run({"qpdf", "--encrypt", "", "owner", "256", restriction, "--", plain.string(),
                                out.string()})
                      .exitCode,
                  0);
        files.push_back(out);
    }
    // This one has a user password, so it cannot be opened without it at all.
    const auto secret = dir / "secret.pdf";
    ASSERT_EQ(
        trmtest::run({"qpdf", "--encrypt", "user", "owner", "256", "--", plain.string(), secret.string()})
            .exitCode,
        0);
    files.push_back(secret);
    trmtest::writeFile(dir / "text.pdf", "not a PDF");
    files.push_back(dir / "text.pdf");

    for (const auto& file : files) {
        const std::string before = trmtest::readFile(file);
        EXPECT_FALSE(QVPDFTagWrite(wide(file).c_str(), settings, false)) << file;
        // Comparing all bytes also catches a failed write that saved an equivalent but different
        // file.
        EXPECT_EQ(trmtest::readFile(file), before) << file;
        EXPECT_FALSE(QVPDFTagIsAlreadyOptimized(wide(file).c_str())) << file;
    }
    // The missing file stays out of the list because it has no bytes to compare.
    EXPECT_FALSE(QVPDFTagWrite(wide(dir / "missing.pdf").c_str(), settings, false));
    // Six files are in the list and plain.pdf, the source of the encrypted ones, is not, so the
    // directory must hold 7 entries. A leftover temporary file, or a missing.pdf created by the
    // failed write, would make it 8.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}),
              static_cast<long>(files.size()) + 1)
        << "no temporary siblings left behind";
}

TEST_F(PDFTag, NullArgumentsAreRefused) {
    PDFSettingsInfo s;
    std::int64_t size = 0;
    PDFVersionInfo v;
    const std::u16string file = wide(pdf("n.pdf", {}, "<< /trmaTag (D9.1.4-359600-1) >>"));
    // The valid call comes first, so the refusals below can come only from the null pointers and
    // not from the file.
    EXPECT_TRUE(QVPDFTagRead(file.c_str(), &s, &size, &v));
    EXPECT_FALSE(QVPDFTagRead(nullptr, &s, &size, &v));
    EXPECT_FALSE(QVPDFTagRead(file.c_str(), nullptr, &size, &v));
    EXPECT_FALSE(QVPDFTagRead(file.c_str(), &s, nullptr, &v));
    EXPECT_FALSE(QVPDFTagRead(file.c_str(), &s, &size, nullptr));
    EXPECT_FALSE(QVPDFTagWrite(nullptr, settings, false));
    // The null path is passed on to QVPDFTagRead, which refuses it before building a tag object.
    EXPECT_FALSE(QVPDFTagIsAlreadyOptimized(nullptr));
}

TEST_F(PDFTag, LibraryExportsOnlyItsThreeFunctions) {
    // Only defined dynamic symbols are listed, with C++ names made readable, so functions the
    // library merely imports do not appear.
    const trmtest::CommandResult r = trmtest::run({"nm", "-D", "--defined-only", "-C", QVPDFTAG_PATH});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::vector<std::string> functions;
    std::istringstream lines(r.output);
    // A line has 16 address digits, a space, the type letter at 17, a space and the name from 19
    // on. T and W are functions, ordinary and weak; the name is cut at its bracket to drop the
    // parameter types.
    for (std::string line; std::getline(lines, line);)
        if (line.size() > 19 && (line[17] == 'T' || line[17] == 'W'))
            functions.push_back(line.substr(19, line.find('(') == std::string::npos ? std::string::npos
                                                                                    : line.find('(') - 19));
    // The order nm prints need not be that of the readable names, so sorting makes the comparison
    // independent of it.
    std::sort(functions.begin(), functions.end());
    EXPECT_EQ(functions,
              (std::vector<std::string>{"QVPDFTagIsAlreadyOptimized", "QVPDFTagRead", "QVPDFTagWrite"}));
}

} // namespace
