/*
 * Runs QVPDF and the metadata queries against real files: a small PDF written for each test,
 * encrypted copies made by the qpdf command, and files damaged on purpose. The tests check both
 * halves of an answer, the document or result and the permission flag that explains a refusal, and
 * that a session can be used again after a failure.
 */
#include <gtest/gtest.h>

#include "PdfBuilder.h"
#include "TestSupport.h"
#include "platform/os/Files.h"
#include "platform/pdflib/Document.h"
#include "qvpdf/session/DocumentQueries.h"
#include "qvpdf/session/QVPDF.h"

namespace {

std::u16string wide(const std::filesystem::path& p) {
    return os::fromNativePath(p.string());
}

class QVPDFSession : public ::testing::Test {
protected:
    void SetUp() override {
        trmtest::PdfBuilder b;
        b.addPage("<< >>", "0 0 m 100 100 l S");
        trmtest::writeFile(plain(), b.build());
    }
    std::filesystem::path plain() const { return dir / "plain.pdf"; }
    // A copy of the plain file made by qpdf with the arguments (empty: the plain file itself).
    std::filesystem::path made(const std::string& name, std::vector<std::string> args) {
        if (args.empty())
            return plain();
        std::vector<std::string> argv{"qpdf"};
        argv.insert(argv.end(), args.begin(), args.end());
        // The bare "--" ends qpdf's encryption options; the input and output paths must follow it.
        argv.insert(argv.end(), {"--", plain().string(), (dir / name).string()});
        const trmtest::CommandResult r = trmtest::run(argv);
        // ASSERT_EQ cannot be used in a function that returns a value, so a failed qpdf run is
        // reported here and the test goes on.
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return dir / name;
    }

    trmtest::TempDir dir;
};

// A user password stops the library from opening the file at all. An empty user password lets it
// open, and then the restrictions decide: changing or copying refused means no document, while a
// ban on printing does not matter.
TEST_F(QVPDFSession, RefusalAndPermissionTable) {
    struct Row {
        const char* what;
        std::vector<std::string> qpdfArgs;
        bool opens;
        bool permissionDenied;
    } rows[] = {
        {"plain", {}, true, false},
        {"user password, AES-256", {"--encrypt", "user", "owner", "256"}, false, true},
        {"user password, RC4-128",
         {"--allow-weak-crypto", "--encrypt", "user", "owner", "128", "--use-aes=n"},
         false,
         true},
        {"owner only, nothing restricted", {"--encrypt", "", "owner", "256"}, true, false},
        {"owner only, no changes", {"--encrypt", "", "owner", "256", "--modify=none"}, false, true},
        {"owner only, no copying", {"--encrypt", "", "owner", "256", "--extract=n"}, false, true},
        {"owner only, no printing", {"--encrypt", "", "owner", "256", "--print=none"}, true, false},
        {"owner only, 40-bit, no changes",
         {"--allow-weak-crypto", "--encrypt", "", "owner", "40", "--modify=n"},
         false,
         true},
    };
    int n = 0;
    for (const Row& r : rows) {
        const auto file = made("case" + std::to_string(n++) + ".pdf", r.qpdfArgs);
        // A new session for each row, so no flag can carry over from the row before.
        QVPDF session;
        auto document = session.open(wide(file));
        EXPECT_EQ(document != nullptr, r.opens) << r.what;
        EXPECT_EQ(session.permissionDenied(), r.permissionDenied) << r.what;
    }
}

TEST_F(QVPDFSession, DamagedFilesOpenWhenRepairableAndNeverDenyPermission) {
    std::string damaged = trmtest::readFile(plain());
    // The replacement is as long as the word it replaces, so every object keeps its offset and
    // only the table's keyword is lost.
    damaged.replace(damaged.find("xref\n"), 4, "xrfe"); // the table is gone: rebuilt from the objects
    trmtest::writeFile(dir / "damaged.pdf", damaged);
    trmtest::writeFile(dir / "notpdf.pdf", "PK\x03\x04 certainly not a PDF");

    QVPDF session;
    auto repaired = session.open(wide(dir / "damaged.pdf"));
    ASSERT_TRUE(repaired);
    EXPECT_EQ(repaired->pageCount(), 1);
    // The session is the one that opened the repaired file. Neither a foreign format nor a missing
    // file may look like a password or permission problem.
    for (const char* name : {"notpdf.pdf", "missing.pdf"}) {
        EXPECT_FALSE(session.open(wide(dir / name))) << name;
        EXPECT_FALSE(session.permissionDenied()) << name;
    }
}

TEST_F(QVPDFSession, SaveReportsFailureAndKeepsWorking) {
    QVPDF session;
    auto document = session.open(wide(plain()));
    ASSERT_TRUE(document);
    // The parent folders do not exist, so the save has to fail; the document must stay usable for
    // the next save.
    EXPECT_FALSE(session.save(*document, wide(dir / "no" / "such" / "folder.pdf"), false, false));
    EXPECT_TRUE(session.save(*document, wide(plain()), true, false)); // over the open file
    // Opened again to test what reached the disk, not the state of the document in memory.
    auto again = session.open(wide(plain()));
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isLinearized());
}

TEST_F(QVPDFSession, MetadataQueriesAnswerFalseForEmptyAndBrokenValues) {
    trmtest::PdfBuilder b;
    const int info = b.add("<< /GTS_PDFXVersion (PDF/X-1:2001) /Empty () >>");
    // XML that breaks off in a tag: the query must answer false instead of letting a parser error
    // out.
    const int xmp = b.addStream("/Type /Metadata /Subtype /XML", "<x:xmpmeta><broken");
    b.addPage("<< >>", "");
    trmtest::writeFile(dir / "m.pdf",
                       b.build("/Metadata " + trmtest::ref(xmp), "/Info " + trmtest::ref(info)));
    QVPDF session;
    auto document = session.open(wide(dir / "m.pdf"));
    ASSERT_TRUE(document);
    EXPECT_TRUE(hasInfoKey(*document, "GTS_PDFXVersion"));
    EXPECT_FALSE(hasInfoKey(*document, "Empty"));
    EXPECT_FALSE(hasInfoKey(*document, "Missing"));
    EXPECT_FALSE(hasXmpProperty(*document, "http://ns.adobe.com/pdfx/1.3/", "pdfx:GTS_PDFXVersion"));
    // The query itself turns down an empty namespace, before the library is asked.
    EXPECT_FALSE(hasXmpProperty(*document, "", "x"));
}

} // namespace
