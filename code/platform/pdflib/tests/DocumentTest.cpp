/*
 * Builds small PDF files in a temporary directory, opens them through Document and checks what is
 * read and what a save writes. Where a test saves, it reopens the file or reads its bytes, because
 * the open document could still answer from memory. Damage is made by editing the built bytes, in
 * some tests at equal length so that the positions in the cross-reference table stay right and
 * just the intended part is wrong. qpdfCheck() asks the external qpdf tool for a second opinion,
 * and source() turns an object into text so that whole values compare as one string.
 */
#include <gtest/gtest.h>

#include "PdfBuilder.h"
#include "TestSupport.h"
#include "platform/os/FaultInjection.h"
#include "platform/os/Files.h"
#include "platform/pdflib/Document.h"
#include "platform/pdflib/Error.h"
#include "platform/pdflib/Page.h"

namespace {

using pdflib::Document;
using trmtest::PdfBuilder;

std::u16string wide(const std::filesystem::path& p) {
    return os::fromNativePath(p.string());
}

class PdfDocument : public ::testing::Test {
protected:
    // Writing under a name used before replaces that file, which the loops over cases rely on.
    std::filesystem::path write(const std::string& name, const std::string& bytes) {
        trmtest::writeFile(dir / name, bytes);
        return dir / name;
    }
    // The version goes into the header; catalog and trailer are extra entries in PDF syntax, empty
    // for none.
    std::filesystem::path onePage(const std::string& name, const std::string& version = "1.4",
                                  const std::string& catalog = {}, const std::string& trailer = {}) {
        PdfBuilder builder(version);
        builder.addPage("<< >>", "0 0 m 10 10 l S");
        return write(name, builder.build(catalog, trailer));
    }
    // Needs the qpdf command on the path. The output is returned rather than the exit code, so
    // tests look for the sentence that reports no errors.
    std::string qpdfCheck(const std::filesystem::path& file) {
        return trmtest::run({"qpdf", "--check", file.string()}).output;
    }

    trmtest::TempDir dir;
};

TEST_F(PdfDocument, VersionIsTheLargerOfHeaderAndCatalog) {
    // A catalog version counts only when it is a name and larger than the header's: /1.6 raises
    // 1.4, /1.3 leaves 1.7 alone, and the string (1.9) is ignored.
    struct Row {
        const char* header;
        const char* catalog;
        pdflib::Version expected;
    } rows[] = {{"1.4", "", {1, 4}},
                {"1.4", "/Version /1.6", {1, 6}},
                {"1.7", "/Version /1.3", {1, 7}},
                {"2.0", "", {2, 0}},
                {"1.4", "/Version (1.9)", {1, 4}}};
    for (const Row& r : rows) {
        auto doc = Document::open(wide(onePage("v.pdf", r.header, r.catalog)));
        EXPECT_EQ(doc->version(), r.expected) << r.header << " " << r.catalog;
    }
}

TEST_F(PdfDocument, FailuresHaveTheirCodesAndTextsWithoutTheFileName) {
    // The layer may be reading a working copy: its name must not reach the user.
    PdfBuilder looped;
    looped.addPage("<< >>", "");
    std::string loop = looped.build();
    // Both texts are 12 characters long, so no object moves and the test reaches the page tree
    // instead of the repair of a damaged table. The same holds for /Pages below.
    loop.replace(loop.find("/Kids [3 0 R"), 12, "/Kids [1 0 R"); // the page tree is its own kid
    PdfBuilder onePage;
    onePage.addPage("<< >>", "");
    std::string treeless = onePage.build();
    treeless.replace(treeless.find("/Pages 1 0 R"), 12, "/Pages 9 0 R"); // no such object
    // Each row gives the expected code and the start of the text, so the rest of a message may
    // change without breaking the test.
    struct Case {
        const char* what;
        std::filesystem::path file;
        int code;
        std::string text; // what the text starts with, "" for any
    } cases[] = {
        {"text file", write("text.pdf", "just some text, no PDF here\n"), pdflib::kErrorDamaged, ""},
        {"missing file", dir / "missing.pdf", pdflib::kErrorFile,
         "The system cannot find the file specified."},
        {"page tree in a loop", write("loop.pdf", loop), pdflib::kErrorDamaged, "object 1 0: "},
        {"no page tree", write("treeless.pdf", treeless), pdflib::kErrorDamaged, "the document has no page tree"},
    };
    for (const Case& c : cases) {
        try {
            // Opening and counting share the try because damage in the page tree may show only
            // when the pages are counted.
            Document::open(wide(c.file))->pageCount();
            FAIL() << c.what << ": no error";
        } catch (const pdflib::Error& e) {
            EXPECT_EQ(e.code(), c.code) << c.what << ": " << e.text();
            // Every text starts with "", so rows without an expected text pass here and are
            // checked for the code and the names alone.
            EXPECT_TRUE(e.text().starts_with(c.text)) << c.what << ": " << e.text();
            // The directory and the file name are looked for separately, since a message could
            // leak one without the other.
            EXPECT_EQ(e.text().find(dir.path().string()), std::string::npos) << c.what << ": " << e.text();
            EXPECT_EQ(e.text().find(c.file.filename().string()), std::string::npos)
                << c.what << ": " << e.text();
        }
    }
}

TEST_F(PdfDocument, DamagedCrossReferenceIsRepairedAndLogged) {
    std::string bytes = PdfBuilder().build();
    // Skips the ten characters of "startxref\n" and overwrites the first three digits of the
    // table's position. The length stays the same, so only that pointer is wrong.
    bytes.replace(bytes.find("startxref\n") + 10, 3, "999"); // points into nowhere
    auto doc = Document::open(wide(write("damaged.pdf", bytes)));
    EXPECT_EQ(doc->pageCount(), 0);
    // The repair must not be silent: the document opens, but the caller can see that it was
    // damaged.
    EXPECT_FALSE(doc->warnings().empty());
}

// The file is read through blocks of its own: line ends of every kind, tables to rebuild by
// scanning the file line by line, and offsets past its end read as qpdf reads them from a file.
TEST_F(PdfDocument, LineEndsAndDamagedTablesAreReadAsFromAFile) {
    PdfBuilder b;
    b.addPage("<< >>", "0 0 m 10 10 l S");
    b.addPage("<< >>", "5 5 m 20 20 l S");
    const std::string file = b.build();
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string bytes = file;
        // The search goes on after the inserted text. Starting again at the same place would find
        // the LF inside the new CR LF and never finish.
        for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()))
            bytes.replace(at, from.size(), to);
        return bytes;
    };
    // The flag tells whether opening should leave warnings. CR LF adds a byte per line and so
    // moves the objects away from their listed positions. The table past the end gets eight nines
    // in front of its real number. The trailing zeros put 70000 bytes and more between the end
    // marker and the end of the file.
    struct Case {
        const char* what;
        std::string bytes;
        bool repaired;
    } cases[] = {
        {"as written", file, false},
        {"no line end after the end marker", file.substr(0, file.find_last_not_of('\n') + 1), false},
        {"CR LF line ends", replaced("\n", "\r\n"), true},
        {"CR line ends", replaced("\n", "\r"), true},
        {"table past the end of the file", replaced("startxref\n", "startxref\n99999999"), true},
        {"zeros and text after the end", file + std::string(70000, '\0') + "junk", true},
    };
    for (const Case& c : cases) {
        auto doc = Document::open(wide(write("lines.pdf", c.bytes)));
        // Must hold before the next line asks for the second page, hence ASSERT.
        ASSERT_EQ(doc->pageCount(), 2) << c.what;
        // Pages count from 0, so this is the second page. Its text differs from the first page's,
        // which shows that the repair tied each page to its own stream.
        EXPECT_EQ(doc->page(1).dictionary().get("Contents").decodedData(100), "5 5 m 20 20 l S") << c.what;
        EXPECT_EQ(!doc->warnings().empty(), c.repaired) << c.what;
    }
    // Without a table and a trailer nothing names the catalog.
    try {
        // Cuts the file before the first "xref", which leaves the objects in place but loses the
        // trailer with its /Root entry.
        Document::open(wide(write("cut.pdf", file.substr(0, file.find("xref")))));
        FAIL() << "no error";
    } catch (const pdflib::Error& e) {
        EXPECT_EQ(e.code(), pdflib::kErrorDamaged) << e.text();
    }
}

TEST_F(PdfDocument, InfoTextsReadAndWrite) {
    PdfBuilder b;
    // Octal 351 is hex E9, the letter é, which is C3 A9 in UTF-8. In the author, FEFF is the
    // byte-order mark, 004A is J and 00FC is ü, or C3 BC in UTF-8.
    const int info = b.add("<< /Title (Caf\\351) /Author <FEFF004A00FC> /Count 3 >>");
    b.addPage("<< >>", "");
    auto doc = Document::open(wide(write("info.pdf", b.build({}, "/Info " + trmtest::ref(info)))));
    EXPECT_EQ(doc->infoText("Title"), "Caf\xC3\xA9"); // PDFDocEncoding
    EXPECT_EQ(doc->infoText("Author"), "J\xC3\xBC");  // UTF-16 with byte-order mark
    EXPECT_EQ(doc->infoText("Count"), "");            // not a string
    EXPECT_EQ(doc->infoText("Missing"), "");

    // This file is built with no Info given, so setting a text also has to create the dictionary
    // and link it for the save.
    auto bare = Document::open(wide(onePage("bare.pdf")));
    bare->setInfoText("trmaTag", "D9.1.4-359600-1");
    bare->save(wide(dir / "bare-out.pdf"), {});
    EXPECT_EQ(Document::open(wide(dir / "bare-out.pdf"))->infoText("trmaTag"), "D9.1.4-359600-1");
}

// The packet comes from the Info entries through XmpPacket::fromInfo(), so this also covers the
// date conversion and the line ends.
TEST_F(PdfDocument, XmpPacketIsMadeFromInfoWhenThereIsNone) {
    PdfBuilder b;
    // One full date with a zone and one with just a year: the first becomes
    // 2023-04-23T17:59:04+08:00, the second stays 2021 without an invented month or day.
    const int info = b.add(
        "<< /Title (Report) /Author (Ann) /CreationDate (D:20230423175904+08'00') /ModDate (D:2021) >>");
    b.addPage("<< >>", "");
    auto doc = Document::open(wide(write("noxmp.pdf", b.build({}, "/Info " + trmtest::ref(info)))));
    const std::string packet = doc->xmpPacket();
    EXPECT_NE(packet.find("<rdf:li xml:lang=\"x-default\">Report</rdf:li>"), std::string::npos) << packet;
    EXPECT_NE(packet.find("<rdf:li>Ann</rdf:li>"), std::string::npos);
    EXPECT_NE(packet.find("2023-04-23T17:59:04+08:00"), std::string::npos);
    EXPECT_NE(packet.find("<xmp:ModifyDate>2021</xmp:ModifyDate>"), std::string::npos);
    EXPECT_NE(packet.find("</rdf:RDF>\r\n</x:xmpmeta>"), std::string::npos);
    // Starts after the first line end and finds the next LF and the next CR LF. They match only if
    // a CR stands directly before that LF.
    EXPECT_EQ(packet.find("\n", packet.find('\n') + 1) - 1, packet.find("\r\n", packet.find('\n') + 1))
        << "CR LF";
    // A packet made from Info has a dc:format, so the empty answer shows that asking for the
    // packet did not store it in the document.
    EXPECT_EQ(doc->xmpProperty("http://purl.org/dc/elements/1.1/", "format"), "") << "no metadata stream yet";
}

TEST_F(PdfDocument, XmpPropertyRoundTripKeepsOtherPropertiesAndStaysUncompressed) {
    const std::string ns = "http://ns.example.com/test/1.0/";
    PdfBuilder b;
    // Written with single quotes and bare LF, unlike the serialised form, so the packet really has
    // to be parsed and written again.
    const int xmp =
        b.addStream("/Type /Metadata /Subtype /XML",
                    "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
                    "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                    "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
                    "<rdf:Description rdf:about='' xmlns:pdf='http://ns.adobe.com/pdf/1.3/'>"
                    "<pdf:Producer>Builder</pdf:Producer></rdf:Description>\n</rdf:RDF></x:xmpmeta>\n"
                    "<?xpacket end='w'?>");
    b.addPage("<< >>", "");
    const auto file = write("xmp.pdf", b.build("/Metadata " + trmtest::ref(xmp)));
    {
        auto doc = Document::open(wide(file));
        // Asked with the pdf: prefix here and without it after the save; the namespace decides, so
        // both find the same property.
        EXPECT_EQ(doc->xmpProperty("http://ns.adobe.com/pdf/1.3/", "pdf:Producer"), "Builder");
        doc->setXmpProperty(ns, "tst", "value", "42");
        // The document still has this file open as its source while the save replaces it. The
        // block then ends, so the checks below read the new file through a new document.
        doc->save(wide(file), {}); // over the open file
    }
    auto doc = Document::open(wide(file));
    EXPECT_EQ(doc->xmpProperty(ns, "value"), "42");
    EXPECT_EQ(doc->xmpProperty("http://ns.adobe.com/pdf/1.3/", "Producer"), "Builder");
    // The stored bytes are read without decoding, so finding the element as plain text proves that
    // no filter was applied. The limit of 1 << 20 is 1 MiB, far above the size of this packet.
    const std::string metadata = doc->catalog().get("Metadata").storedData(1 << 20);
    EXPECT_NE(metadata.find("<tst:value>42</tst:value>"), std::string::npos) << "stored without a filter";
    EXPECT_NE(qpdfCheck(file).find("No syntax or stream encoding errors"), std::string::npos);
}

TEST_F(PdfDocument, DamagedOrHostileXmpIsAnError) {
    // 5000 open elements are far beyond the 200 levels allowed, so this packet is refused before
    // the parser can recurse into it.
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<a>";
    // The first packet breaks off inside its second tag. At two levels it passes the depth check
    // and fails in the parser, so the two packets take different ways to the error.
    for (const std::string& packet : {std::string("<x:xmpmeta><rdf:RDF"), deep}) {
        PdfBuilder b;
        const int xmp = b.addStream("/Type /Metadata /Subtype /XML", packet);
        b.addPage("<< >>", "");
        // Opening is outside the checks on purpose: a bad packet must not stop the document from
        // opening, only the calls that read it.
        auto doc = Document::open(wide(write("bad.pdf", b.build("/Metadata " + trmtest::ref(xmp)))));
        EXPECT_THROW(doc->xmpPacket(), pdflib::Error);
        EXPECT_THROW(doc->xmpProperty("http://ns.adobe.com/pdf/1.3/", "Producer"), pdflib::Error);
    }
}

TEST_F(PdfDocument, SaveChoosesObjectStreamsByVersionAndKeepsEncryption) {
    for (const char* version : {"1.4", "1.6"}) {
        auto doc = Document::open(wide(onePage("in.pdf", version)));
        doc->save(wide(dir / "out.pdf"), {});
        const std::string out = trmtest::readFile(dir / "out.pdf");
        // Object streams came with PDF 1.5, so a 1.4 file must be saved without them and a 1.6
        // file may use them.
        EXPECT_EQ(out.find("/ObjStm") != std::string::npos, std::string(version) == "1.6") << version;
    }
    onePage("plain.pdf");
    // The user password is empty, so the file opens without one and the document gets the
    // restricted rights: no changes, but copying is allowed.
    ASSERT_EQ(trmtest::run({"qpdf", "--encrypt", "", "owner", "256", "--modify=none", "--",
                            (dir / "plain.pdf").string(), (dir / "enc.pdf").string()})
                  .exitCode,
              0);
    auto doc = Document::open(wide(dir / "enc.pdf"));
    EXPECT_TRUE(doc->isEncrypted());
    EXPECT_FALSE(doc->allowsModify());
    EXPECT_TRUE(doc->allowsCopy());
    // Linearising rearranges the whole file, so it is a good test that encryption and rights are
    // carried over rather than lost in a fresh write.
    doc->save(wide(dir / "enc-out.pdf"), {.linearize = true, .removeASCIIFilters = false});
    auto again = Document::open(wide(dir / "enc-out.pdf"));
    EXPECT_TRUE(again->isEncrypted());
    EXPECT_FALSE(again->allowsModify());
    EXPECT_TRUE(again->isLinearized());
}

TEST_F(PdfDocument, RemovingASCIIFiltersReachesChainsEndingInAKeptFilter) {
    // Each row has a chain that ends in an image filter. The ASCII steps in front should go and
    // the image data stay encoded. In the second row the two steps lead from hex digits to ASCII85
    // text and from there to a single zero byte. In the third, "v" lies outside the ASCII85
    // alphabet, which ends at "u", so the chain cannot be shortened and is kept whole.
    struct Case {
        const char* what;
        std::string entries, data;
        std::string filters; // after the save, as "A B"
        std::string stored;
    } cases[] = {
        {"ASCII85 then DCT", "/Filter [/ASCII85Decode /DCTDecode]", "s4IA0+Du+>+ED%%Ci\"A>@3A0=77R~>",
         "DCTDecode", "\xFF\xD8\xFF\xE0 not really a JPEG"},
        {"two ASCII steps, abbreviated, then CCITT with its parameters",
         "/Filter [/AHx /A85 /CCITTFaxDecode] /DecodeParms [null null << /K -1 /Columns 8 >>]",
         "21 21 7E 3E>", "CCITTFaxDecode", std::string(1, '\0')},
        {"damaged ASCII85 stays as it was", "/Filter [/ASCII85Decode /DCTDecode]", "vvvvv~>",
         "ASCII85Decode DCTDecode", "vvvvv~>"},
    };
    for (const Case& c : cases) {
        // Each case is saved both ways, since leaving the filters alone must keep the stored bytes
        // exactly.
        for (bool remove : {true, false}) {
            PdfBuilder b;
            const int image = b.addStream("/Type /XObject /Subtype /Image /Width 8 /Height 1 /ColorSpace "
                                          "/DeviceGray /BitsPerComponent 1 " +
                                              c.entries,
                                          c.data);
            b.addPage("<< /XObject << /Im " + trmtest::ref(image) + " >> >>", "/Im Do");
            // The temporary document lives to the end of the full expression, so it is still open
            // during the save.
            Document::open(wide(write("in.pdf", b.build())))
                ->save(wide(dir / "out.pdf"), {.removeASCIIFilters = remove});
            auto out = Document::open(wide(dir / "out.pdf"));
            const pdflib::Object im = out->page(0).resources().get("XObject").get("Im");
            if (!remove) {
                EXPECT_EQ(im.storedData(1000), c.data) << c.what << ": written as stored";
                continue;
            }
            EXPECT_EQ(im.storedData(1000), c.stored) << c.what;
            const pdflib::Object filter = im.streamDictionary().get("Filter");
            // A filter may be a single name or an array. For an array the name is empty and the
            // loop collects the entries; for a name the loop has nothing to add. Both come out as
            // one list separated by spaces.
            std::string names = filter.nameValue();
            for (std::size_t i = 0; i < filter.size(); ++i)
                names += (names.empty() ? "" : " ") + filter.at(i).nameValue();
            EXPECT_EQ(names, c.filters) << c.what;
            const pdflib::Object parameters = im.streamDictionary().get("DecodeParms");
            // Parameters belong to filters by position, so removing two filters must remove their
            // two null entries as well. Columns is 8 if the CCITT parameters moved along and reads
            // as 0 where the source had none.
            EXPECT_EQ(parameters.get("Columns").integerValue(),
                      c.entries.find("/Columns 8") != std::string::npos ? 8 : 0)
                << c.what << ": the kept filter's parameters, and no others";
        }
    }
}

// Makes the save fail at its last step and checks that the old file survives whole.
TEST_F(PdfDocument, FailedSaveLeavesTargetAndNoSibling) {
    const auto file = onePage("keep.pdf");
    const std::string before = trmtest::readFile(file);
    auto doc = Document::open(wide(file));
    // Fails the rename with a full-disk error, at a point where the new file has been written
    // beside the target and has not yet replaced it.
    os::injectFault(os::FaultPoint::Rename, ENOSPC);
    EXPECT_THROW(doc->save(wide(file), {}), pdflib::Error);
    // Cleared before the checks, so the fault cannot reach file work done later in this test
    // program.
    os::clearFaults();
    EXPECT_EQ(trmtest::readFile(file), before);
    // Counts the directory entries: only the target may be left, so the failed save has removed
    // its temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// The values of an object as PDF source, marking each indirect object "R".
std::string source(const pdflib::Object& o) {
    // Follows references and marks where they were, so a direct 90 gives "90" and a box held as
    // its own object gives "R[0 0 612 792]". The recursion has no guard against loops: pass it
    // values, not a page with its /Parent.
    std::string text = o.isIndirect() ? "R" : "";
    switch (o.type()) {
    case pdflib::ObjectType::Array:
        text += "[";
        for (std::size_t i = 0; i < o.size(); ++i)
            text += (i ? " " : "") + source(o.at(i));
        return text + "]";
    case pdflib::ObjectType::Dictionary:
        text += "<<";
        for (const std::string& key : o.keys())
            text += " /" + key + " " + source(o.get(key));
        return text + " >>";
    case pdflib::ObjectType::Integer: return text + std::to_string(o.integerValue());
    // The r tells a real from an equal integer, and to_string writes six decimals: 3.25 gives
    // "r3.250000", 1.0 gives "r1.000000".
    case pdflib::ObjectType::Real: return text + "r" + std::to_string(o.numberValue());
    case pdflib::ObjectType::Name: return text + "/" + o.nameValue();
    case pdflib::ObjectType::Boolean: return text + (o.boolValue() ? "true" : "false");
    case pdflib::ObjectType::String: return text + "(" + o.stringBytes() + ")";
    case pdflib::ObjectType::Null: return text + "null";
    default: return text + "?";
    }
}

// Pages repeat values, which the document holds once: each page still reads and saves its own,
// also when linearising pushes a node's inherited values down to the pages.
TEST_F(PdfDocument, PagesKeepTheirValuesWhenEqualOnesAreShared) {
    PdfBuilder b;
    const int content = b.addStream("", "0 0 m 10 10 l S");
    // Mixes the value types, and repeats 3.25, 612 and the name within the page as well as across
    // pages. In /N#20x the #20 is an escaped space, so the name reads as "N x".
    const std::string values = "/V [0 -2 3.25 1 /N#20x true null (1) [0 612]] /D << /K 612 /L 3.25 /M /N#20x >>";
    // The tree takes the number after the content and the pages the next two, so they must be
    // added right after it and in this order for /Kids to fit.
    const int tree = b.add("<< /Type /Pages /Kids [" + trmtest::ref(content + 2) + " " + trmtest::ref(content + 3) +
                           "] /Count 2 /Rotate 90 /MediaBox [0 0 612 792] >>");
    // The first page states /MediaBox and /Rotate itself with the node's values, while the second
    // inherits them. Both must end up the same for the reader.
    b.add("<< /Type /Page /Parent " + trmtest::ref(tree) + " /Contents " + trmtest::ref(content) +
          " /MediaBox [0 0 612 792] /Rotate 90 " + values + " >>");
    b.add("<< /Type /Page /Parent " + trmtest::ref(tree) + " /Contents " + trmtest::ref(content) + " " + values +
          " /W [1.0 612.0 false] >>");
    b.setPageTree(tree);
    const std::string expected = "[0 -2 r3.250000 1 /N x true null (1) [0 612]] << /K 612 /L r3.250000 /M /N x >>";
    for (const bool linearize : {false, true}) {
        auto doc = Document::open(wide(write("in.pdf", b.build())));
        // A change to one page's own containers stays on that page.
        doc->page(0).dictionary().get("V").append(pdflib::Object::integer(7));
        doc->page(0).dictionary().get("D").put("K", pdflib::Object::integer(8));
        doc->save(wide(dir / "out.pdf"), {.linearize = linearize, .removeASCIIFilters = false});
        EXPECT_NE(qpdfCheck(dir / "out.pdf").find("No syntax or stream encoding errors"), std::string::npos);
        auto out = Document::open(wide(dir / "out.pdf"));
        const pdflib::Object first = out->page(0).dictionary(), second = out->page(1).dictionary();
        EXPECT_EQ(source(first.get("MediaBox")) + source(first.get("Rotate")), "[0 0 612 792]90") << linearize;
        EXPECT_EQ(source(first.get("V")) + " " + source(first.get("D")),
                  "[0 -2 r3.250000 1 /N x true null (1) [0 612] 7] << /K 8 /L r3.250000 /M /N x >>")
            << linearize;
        EXPECT_EQ(source(second.get("V")) + " " + source(second.get("D")), expected) << linearize;
        // 1.0 and 612.0 equal the integers 1 and 612 used elsewhere, but must stay real when equal
        // values are shared.
        EXPECT_EQ(source(second.get("W")), "[r1.000000 r612.000000 false]") << linearize;
        if (linearize) { // the node's values, on the page now (qpdf makes the box an object of its own)
            EXPECT_EQ(source(second.get("MediaBox")) + source(second.get("Rotate")), "R[0 0 612 792]90");
        }
    }
}

TEST_F(PdfDocument, DecodedStreamDataIsCapped) {
    PdfBuilder b;
    // 4000 hex digits decode to 2000 bytes; with the closing ">" the stored data is 4001 bytes
    // long.
    const int stream = b.addStream("/Filter /ASCIIHexDecode", std::string(4000, 'A') + ">");
    b.addPage("<< >>", "");
    auto doc = Document::open(wide(write("big.pdf", b.build("/Big " + trmtest::ref(stream)))));
    const pdflib::Object big = doc->catalog().get("Big");
    // The limit is inclusive: exactly 2000 bytes pass, and a limit one byte lower throws instead
    // of returning a shortened result.
    EXPECT_EQ(big.decodedData(2000).size(), 2000u);
    try {
        big.decodedData(1999);
        FAIL();
    } catch (const pdflib::Error& e) {
        EXPECT_EQ(e.code(), pdflib::kErrorLimit);
    }
    // The stored length is that of the encoded data and is still available after decoding was
    // refused.
    EXPECT_EQ(big.storedLength(), 4001);
}

} // namespace
