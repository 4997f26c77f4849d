// Every diagnostic export over every PDF of the corpus, checked against poppler's tools: the image
// table against pdfimages -list, the fonts dump against pdffonts, and the extracted samples against
// the pictures pdfimages writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <map>
#include <set>
#include <sstream>

#include "TestSupport.h"
#include "platform/os/Files.h"
#include "qvpdf/qvpdfopt/QVPDFDiagnostics.h"

namespace {

namespace fs = std::filesystem;

std::u16string wide(const fs::path& p) {
    return os::fromNativePath(p.string());
}

// Cuts text at line feeds and drops a carriage return left at the end, so our CR LF files and the
// LF output of the tools give the same lines. Empty lines stay in the list: "a\r\n\r\nb" gives
// "a", "" and "b". A final line feed adds no extra entry.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out.push_back(line);
    }
    return out;
}

// Splits one CSV row at the commas outside quotes. The list starts with one empty field, so an
// empty row still has one, and a trailing comma leaves an empty last field. The row "a,b.pdf",1
// with its quotes gives the two fields a,b.pdf and 1.
std::vector<std::string> csvFields(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // A doubled quote inside a quoted field stands for one quote character. It has to be
        // tested before the plain quote below, which would otherwise switch the quoting off and on
        // again and lose the character.
        if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"')
            fields.back() += line[++i];
        else if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// An image XObject as pdfimages -list shows it: "page WxH bpc type enc color interp".
std::string imageKey(const std::string& page, const std::string& w, const std::string& h, const std::string& bpc,
                     const std::string& type, const std::string& enc, const std::string& color,
                     const std::string& interp) {
    return page + " " + w + "x" + h + " " + bpc + " " + type + " " + enc + " " + color + " " + interp;
}

// The last filter of a chain decides, as it is the one that holds the picture data: "[/FlateDecode
// /DCTDecode]" is cut after the last slash to "DCTDecode]", then at the bracket to "DCTDecode",
// which gives "jpeg". Flate, other general filters and text without a slash end as "image".
std::string encodingOf(const std::string& filter) {
    const std::pair<const char*, const char*> known[] = {
        {"DCTDecode", "jpeg"}, {"JPXDecode", "jpx"}, {"CCITTFaxDecode", "ccitt"}, {"JBIG2Decode", "jbig2"}};
    std::string last = filter.substr(filter.rfind('/') == std::string::npos ? 0 : filter.rfind('/') + 1);
    last = last.substr(0, last.find_first_of(" ]"));
    for (const auto& [name, enc] : known)
        if (last == name)
            return enc;
    return "image";
}

// Only the family in front of the first bracket counts, so "Indexed(DeviceRGB)" gives "index". A
// family not in the table is returned as it is, which makes it show up in the reported difference
// instead of being hidden.
std::string colorOf(const std::string& space) {
    const std::pair<const char*, const char*> known[] = {
        {"DeviceGray", "gray"}, {"CalGray", "gray"}, {"DeviceRGB", "rgb"},      {"CalRGB", "rgb"},
        {"DeviceCMYK", "cmyk"}, {"Lab", "lab"},      {"ICCBased", "icc"},       {"Indexed", "index"},
        {"Separation", "sep"},  {"DeviceN", "devn"}};
    const std::string family = space.substr(0, space.find_first_of("[("));
    for (const auto& [name, color] : known)
        if (family == name)
            return color;
    return family.empty() ? "-" : family;
}

std::vector<std::string> ourImages(const std::string& csv) {
    std::vector<std::string> keys;
    const std::vector<std::string> rows = lines(csv);
    // Row 0 is the column header.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const std::vector<std::string> f = csvFields(rows[i]);
        // A row without exactly 13 fields replaces the whole result by one text that no pdfimages
        // key can equal, so the comparison fails and the message shows the row.
        if (f.size() != 13)
            return {"malformed row: " + rows[i]};
        // Stencils get a depth of 1 and "-" as colour whatever the table says, because that is how
        // pdfimages lists them.
        const bool stencil = f[8] == "Y";
        keys.push_back(imageKey(f[1], f[2], f[3], stencil ? "1" : f[7], stencil ? "stencil" : "image",
                                encodingOf(f[4]), stencil ? "-" : colorOf(f[6]), f[9] == "Y" ? "yes" : "no"));
    }
    return keys;
}

// One row of pdfimages -list: the key for comparing tables, and the single columns that decide
// whether and how the pixels are compared. The number stays text because it becomes part of the
// name of the file pdfimages writes.
struct PopplerImage {
    std::string key;
    std::string number, enc, color, bpc;
    bool inlineImage = false;
};

std::vector<PopplerImage> popplerImages(const fs::path& file) {
    std::vector<PopplerImage> images;
    const std::vector<std::string> rows = lines(trmtest::run({"pdfimages", "-list", file.string()}).output);
    // The first two rows are the column titles and the dashes under them.
    for (std::size_t i = 2; i < rows.size(); ++i) {
        const std::vector<std::string> w = words(rows[i]);
        // Soft masks and explicit masks have rows of their own in pdfimages ("smask", "mask") but
        // none in our table, so they are left out. The check on the word count also drops messages
        // that share the output and keeps the indexes up to 10 in range.
        if (w.size() < 12 || (w[2] != "image" && w[2] != "stencil"))
            continue;
        images.push_back({imageKey(w[0], w[3], w[4], w[7], w[2], w[8], w[5], w[9]), w[1], w[8], w[5], w[7],
                          w[10] == "[inline]"});
    }
    return images;
}

// "name|family|embedded|subset" per font, from our dump and from pdffonts.
std::set<std::string> ourFonts(const std::string& dump) {
    // A set, because the dump repeats a font on each page that has it while pdffonts lists it
    // once.
    std::set<std::string> fonts;
    for (const std::string& line : lines(dump)) {
        if (line.empty() || line.rfind("Page: ", 0) == 0)
            continue;
        std::vector<std::string> f;
        // Fields are separated by two spaces, so a name with single spaces stays whole. Adjoining
        // separators give empty fields: a font that is not embedded ends in "Custom-encoding" and
        // six spaces, which makes three empty fields, and f[3] and f[4] still exist.
        for (std::size_t start = 0;;) {
            const std::size_t end = line.find("  ", start);
            f.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos)
                break;
            start = end + 2;
        }
        if (f.size() < 5)
            return {"malformed line: " + line};
        // popplerFonts has no multiple master family and files such fonts under "Type1", so ours
        // are folded into the same name.
        const std::string family = f[1] == "MMType1" ? "Type1" : f[1];
        fonts.insert(f[0] + "|" + family + "|" + (f[3] == "embedded" ? "yes" : "no") + "|" +
                     (f[4] == "subset" ? "yes" : "no"));
    }
    return fonts;
}

std::set<std::string> popplerFonts(const fs::path& file) {
    std::set<std::string> fonts;
    const std::vector<std::string> rows = lines(trmtest::run({"pdffonts", file.string()}).output);
    // The columns are where the dashes under the header are; poppler's messages may share the
    // output (they start with a word and a colon), and a font without an object ID says "[none]".
    std::vector<std::pair<std::size_t, std::size_t>> columns;
    std::size_t row = 0;
    // Whatever comes before the dashes is skipped, both messages and the column titles. If there
    // are no dashes there is no table, and the set stays empty.
    while (row < rows.size() && rows[row].rfind("----", 0) != 0)
        ++row;
    if (row == rows.size())
        return fonts;
    const std::string& dashes = rows[row];
    // Each run of dashes becomes a start and a width: "---- ---" gives (0, 4) and (5, 3). The last
    // run has no space after it, so its end is capped at the length of the line.
    for (std::size_t at = 0; at < dashes.size();) {
        const std::size_t end = std::min(dashes.find(' ', at), dashes.size());
        columns.emplace_back(at, end - at);
        at = end + 1;
    }
    // The code below reads columns 0, 1, 3 and 4 and the start of column 6, so fewer than seven
    // cannot be used.
    if (columns.size() < 7)
        return fonts;
    // Cuts by position and not by words, since names, types and encodings may hold spaces or be
    // empty. Joining the words again with single spaces removes the padding; a line that ends
    // before the column gives an empty text.
    const auto field = [&](const std::string& line, std::size_t c) {
        const std::vector<std::string> w = words(line.size() > columns[c].first
                                                     ? line.substr(columns[c].first, columns[c].second)
                                                     : std::string());
        std::string text;
        for (const std::string& s : w)
            text += (text.empty() ? "" : " ") + s;
        return text;
    };
    for (++row; row < rows.size(); ++row) {
        const std::string& line = rows[row];
        // A line that stops before the object ID column is no font row, and a longer one with "
        // Error" in it is one of poppler's messages.
        if (line.size() < columns[6].first || line.find(" Error") != std::string::npos)
            continue;
        const std::string type = field(line, 1);
        // Maps poppler's type names to the PDF subtypes in our dump. "CID" is tested first,
        // because "CID TrueType" is a descendant of a Type0 font; "Type 1", "Type 1C" and the rest
        // fall through to "Type1".
        const std::string family = type.rfind("CID", 0) == 0        ? "Type0"
                                   : type == "Type 3"               ? "Type3"
                                   : type.rfind("TrueType", 0) == 0 ? "TrueType"
                                                                    : "Type1";
        const std::string sub = field(line, 4);
        std::string name = field(line, 0) == "[none]" ? "" : field(line, 0);
        // The subset tag is six letters and a plus sign, seven characters, and our dump leaves it
        // out: "ABCDEF+Minion" is compared as "Minion".
        if (sub == "yes")
            name.erase(0, 7);
        fonts.insert(name + "|" + family + "|" + field(line, 3) + "|" + sub);
    }
    return fonts;
}

// The pixels of a binary PGM or PPM with 8-bit samples; empty for anything else.
std::string pnmPixels(const std::string& bytes) {
    std::istringstream in(bytes);
    std::string magic;
    int width = 0, height = 0, maxval = 0;
    // A maximum of 255 means one byte per sample, which the byte by byte comparison relies on.
    if (!(in >> magic >> width >> height >> maxval) || (magic != "P5" && magic != "P6") || maxval != 255)
        return {};
    // Exactly one whitespace byte separates the header from the samples. Skipping more would eat
    // samples that happen to look like spaces. For "P5 2 1 255\n" the pixels start at offset 11.
    in.get();
    return bytes.substr(static_cast<std::size_t>(in.tellg()));
}

template <class List> std::string difference(const std::string& what, const List& ours, const List& theirs) {
    std::string text = what + "\n  ours:";
    for (const auto& s : ours)
        text += " [" + s + "]";
    text += "\n  theirs:";
    for (const auto& s : theirs)
        text += " [" + s + "]";
    return text;
}

// What one job found. Jobs return it instead of reporting themselves, so threads share no counters
// and the failures are added on the test's own thread.
struct Outcome {
    std::vector<std::string> problems;
    std::map<std::string, int> figures;
};

// Images pdfimages lists that no page draws (see PDFWalkCorpusTest).
const std::map<std::string, std::string> kNotOnThePage = {
    {"embedded_video_quicktime.pdf", "1 320x240 8 image image rgb no"}};

// A page tree that loops: qpdf cannot list the pages, so every export that reads pages fails.
const std::set<std::string> kPagesUnreadable = {"T02-02_002_page-tree-kids-links-recursive.pdf"};
// A page tree without /Count: poppler finds no page, qpdf finds the one page there is.
const std::set<std::string> kPopplerFindsNoPage = {"T02-02_008_page-tree-node-no-count.pdf"};

// Runs all seven exports on one PDF before judging any, because the verdict depends on how they
// answer together. Then come the early exits for PDFs that do not open or are known exceptions,
// and last the three comparisons with poppler. It runs on several threads at once, so its output
// goes to a temporary directory of its own.
Outcome runExports(const fs::path& file) {
    Outcome o;
    const trmtest::TempDir dir;
    const std::u16string pdf = wide(file);
    const auto out = [&](const char* name) { return wide(dir / name); };
    const bool csv = QVPDFOptWriteImageInfoCSV(pdf.c_str(), out("images.csv").c_str());
    const bool dump = QVPDFDumpImageInfo(pdf.c_str(), out("dump.txt").c_str());
    const bool fonts = QVPDFDumpFontsInfo(pdf.c_str(), out("fonts.txt").c_str());
    const bool piece = QVPDFDumpPieceInfo(pdf.c_str(), out("piece.txt").c_str());
    const bool version = QVPDFDumpGeneralInfo(pdf.c_str(), out("version.txt").c_str());
    // The two exports that write many files do not create their folder, so it must exist before
    // they run.
    fs::create_directory(dir / "mc");
    fs::create_directory(dir / "images");
    const bool marked = QVPDFDumpMarkedContentInfo(pdf.c_str(), out("mc").c_str());
    const bool extracted = QVPDFExtractImages(pdf.c_str(), out("images").c_str());
    if (!version) { // the PDF does not open: every export says so
        ++o.figures["not opened"];
        if (csv || dump || fonts || piece || marked || extracted)
            o.problems.push_back("some exports succeed on a PDF the version dump cannot open");
        return o;
    }
    ++o.figures["opened"];
    const std::string name = file.filename().string();
    // Has to come before the general check below, which would report the expected failures as
    // problems.
    if (kPagesUnreadable.count(name)) {
        ++o.figures["page tree unreadable"];
        if (csv || dump || fonts || piece || marked || extracted)
            o.problems.push_back("an export reads pages that the library cannot list");
        return o;
    }
    const std::pair<const char*, bool> results[] = {{"image table", csv},  {"XObject dump", dump},
                                                    {"fonts", fonts},      {"PieceInfo", piece},
                                                    {"marked content", marked}, {"extraction", extracted}};
    for (const auto& [what, ok] : results)
        if (!ok)
            o.problems.push_back(std::string(what) + " failed");
    // A PDF without "PieceInfo" is a success that writes no file, so the file itself shows that
    // there was some.
    if (fs::exists(dir / "piece.txt"))
        ++o.figures["with PieceInfo"];
    for (const auto& entry : fs::directory_iterator(dir / "mc"))
        o.figures["marked-content files"] += entry.is_regular_file() ? 1 : 0;

    // Placed after the check that the exports succeeded: only the comparisons are skipped for
    // these PDFs.
    if (kPopplerFindsNoPage.count(name))
        return o;

    // The image table against pdfimages -list (inline images have no row).
    const std::vector<PopplerImage> poppler = popplerImages(file);
    std::vector<std::string> ours = ourImages(trmtest::readFile(dir / "images.csv"));
    const auto known = kNotOnThePage.find(name);
    const std::string notOnThePage = known != kNotOnThePage.end() ? known->second : "";
    // An image that no page draws is rightly missing from our table, so its key is added to make
    // both lists equal.
    if (!notOnThePage.empty())
        ours.push_back(notOnThePage);
    std::vector<std::string> theirs;
    for (const PopplerImage& image : poppler)
        if (!image.inlineImage)
            theirs.push_back(image.key);
    // The two sides may list images in a different order. Sorted vectors, unlike sets, still
    // notice when an image drawn twice has only one row.
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    o.figures["image rows"] += static_cast<int>(ours.size());
    if (ours != theirs)
        o.problems.push_back(difference("image table differs from pdfimages -list", ours, theirs));

    // The fonts dump against pdffonts.
    const std::set<std::string> ourFontSet = ourFonts(trmtest::readFile(dir / "fonts.txt"));
    const std::set<std::string> theirFontSet = popplerFonts(file);
    o.figures["distinct fonts"] += static_cast<int>(ourFontSet.size());
    if (ourFontSet != theirFontSet)
        o.problems.push_back(difference("fonts differ from pdffonts", ourFontSet, theirFontSet));

    // Extracted samples: every 8-bit grey or RGB picture pdfimages decodes is among ours, exactly
    // when it was stored unencoded or with general-purpose filters, within rounding for JPEG.
    std::multimap<std::size_t, std::string> extractedBySize;
    for (const auto& entry : fs::directory_iterator(dir / "images")) {
        const std::string bytes = trmtest::readFile(entry.path());
        extractedBySize.emplace(bytes.size(), bytes);
    }
    o.figures["extracted images"] += static_cast<int>(extractedBySize.size());
    trmtest::run({"pdfimages", file.string(), (dir / "poppler").string()});
    for (const PopplerImage& image : poppler) {
        if (image.bpc != "8" || (image.color != "gray" && image.color != "rgb") ||
            (image.enc != "image" && image.enc != "jpeg") || image.key == notOnThePage)
            continue;
        // pdfimages pads the number to three digits: 7 becomes "poppler-007", while 1234 needs no
        // zeros. The min keeps the unsigned subtraction from wrapping for longer numbers.
        const std::string stem = (dir / ("poppler-" + std::string(3 - std::min<std::size_t>(3, image.number.size()), '0') +
                                         image.number))
                                     .string();
        const std::string pixels = pnmPixels(trmtest::readFile(stem + (image.color == "gray" ? ".pgm" : ".ppm")));
        // A picture that pdfimages did not write as 8-bit PGM or PPM cannot be compared and is not
        // counted.
        if (pixels.empty())
            continue;
        // The mean difference of two byte samples is at most 255, so 256 means that no file of
        // this size was found, and it fails both limits below.
        double best = 256;
        auto [from, to] = extractedBySize.equal_range(pixels.size());
        for (auto it = from; it != to && best > 0; ++it) {
            double sum = 0;
            // Both texts have the same length here. The casts matter where char is signed: 0xFF
            // against 0x01 would otherwise differ by 2 and not by 254.
            for (std::size_t i = 0; i < pixels.size(); ++i)
                sum += std::abs(int(static_cast<unsigned char>(pixels[i])) - int(static_cast<unsigned char>(it->second[i])));
            best = std::min(best, sum / static_cast<double>(pixels.size()));
        }
        // JPEG decoders may round differently, so an average of two levels per sample is accepted.
        // Lossless data must match exactly.
        const double allowed = image.enc == "jpeg" ? 2.0 : 0.0;
        ++o.figures["pictures compared with pdfimages"];
        if (best > allowed)
            o.problems.push_back("image " + image.number + " (" + image.key + "): no extracted file within " +
                                 std::to_string(allowed) + " (closest " + std::to_string(best) + ")");
    }
    return o;
}

TEST(PDFDiagnosticsCorpus, EveryExportRunsOverEveryPdfAndAgreesWithPoppler) {
    TRM_REQUIRE_CORPUS("pdf");
    if (!trmtest::haveProgram("pdfimages") || !trmtest::haveProgram("pdffonts"))
        GTEST_SKIP() << "poppler-utils not installed";
    const std::vector<fs::path> files = trmtest::corpusFiles("pdf", {".pdf"});
    std::vector<std::future<Outcome>> outcomes;
    // One asynchronous job per PDF. Futures from std::async wait in their destructor, so no job
    // outlives the test even if it is left early.
    for (const fs::path& f : files)
        outcomes.push_back(std::async(std::launch::async, runExports, f));
    std::map<std::string, int> figures;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Results are taken in the order of files, so index i names the right PDF. An exception
        // thrown by an export in the job is rethrown here.
        const Outcome o = outcomes[i].get();
        for (const auto& [what, n] : o.figures)
            figures[what] += n;
        for (const std::string& problem : o.problems)
            ADD_FAILURE() << files[i].filename().string() << ": " << problem;
    }
    for (const auto& [what, n] : figures)
        std::cout << what << ": " << n << "\n";
}

// Damaged PDFs: every export ends in an answer, and a PDF that does not open is refused by all.
TEST(PDFDiagnosticsCorpus, DamagedPdfsEndInAnAnswer) {
    TRM_REQUIRE_CORPUS("pdf-malformed");
    const std::vector<fs::path> files = trmtest::corpusFiles("pdf-malformed", {".pdf"});
    std::vector<std::future<bool>> outcomes;
    for (const fs::path& f : files)
        outcomes.push_back(std::async(std::launch::async, [f] {
            const trmtest::TempDir dir;
            const std::u16string pdf = wide(f);
            const std::u16string folder = wide(dir.path());
            const bool opened = QVPDFDumpGeneralInfo(pdf.c_str(), wide(dir / "version.txt").c_str());
            // Every export runs (no short cut): none may succeed where the document does not open.
            const bool answers[] = {QVPDFOptWriteImageInfoCSV(pdf.c_str(), wide(dir / "i.csv").c_str()),
                                    QVPDFDumpImageInfo(pdf.c_str(), wide(dir / "d.txt").c_str()),
                                    QVPDFDumpFontsInfo(pdf.c_str(), wide(dir / "f.txt").c_str()),
                                    QVPDFDumpPieceInfo(pdf.c_str(), wide(dir / "p.txt").c_str()),
                                    QVPDFDumpMarkedContentInfo(pdf.c_str(), folder.c_str()),
                                    QVPDFExtractImages(pdf.c_str(), folder.c_str())};
            // Only PDFs that do not open are held to a fixed answer. Where a damaged one opens, an
            // export may succeed or fail, and the test asks only that it returns.
            return opened || std::none_of(std::begin(answers), std::end(answers), [](bool a) { return a; });
        }));
    // get() waits for the job and rethrows what it threw, so an exception that escapes an export
    // fails the test too.
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_TRUE(outcomes[i].get()) << files[i].filename().string() << ": exports succeed on a PDF that does not open";
}

} // namespace
