// A full disk while the diagnostics write: never a success, and the extractor throws IOException.
#include <gtest/gtest.h>

#include <cerrno>

#include "PdfBuilder.h"
#include "TestSupport.h"
#include "engine/errors/Exception.h"
#include "platform/os/FaultInjection.h"
#include "platform/os/Files.h"
#include "platform/pdflib/Document.h"
#include "qvpdf/diagnostics/DiagnosticFile.h"
#include "qvpdf/diagnostics/PDFXObjectExtractor.h"

namespace {

std::u16string wide(const std::filesystem::path& p) {
    return os::fromNativePath(p.string());
}

class DiagnosticWrites : public ::testing::Test {
protected:
    // The faults are not part of the fixture object, so they are cleared here to keep one test's
    // fault out of the next.
    void TearDown() override { os::clearFaults(); }
    trmtest::TempDir dir;
};

TEST_F(DiagnosticWrites, AFailedWriteMakesCloseFail) {
    DiagnosticFile file;
    ASSERT_TRUE(file.openForAppend(wide(dir / "a.txt")));
    os::injectFault(os::FaultPoint::Write, ENOSPC);
    file.writeText("line\n");
    file.writeText("more\n");
    EXPECT_FALSE(file.close());

    // The path opens again without clearFaults(), so the fault must be spent by now; size 0 shows
    // that the failed lines left nothing in the file.
    ASSERT_TRUE(file.openForAppend(wide(dir / "a.txt")));
    EXPECT_EQ(file.sizeWhenOpened(), 0);
    file.writeText("a\nb\n");
    EXPECT_TRUE(file.close());
    ASSERT_TRUE(file.openForAppend(wide(dir / "a.txt")));
    // The text has 4 characters but takes 6 bytes, since writeText() stores each line feed as CR
    // LF.
    EXPECT_EQ(file.sizeWhenOpened(), 6);
    file.writeBytes("\n");
    EXPECT_TRUE(file.close());
    // The last line feed went through writeBytes() and stays a single byte.
    EXPECT_EQ(trmtest::readFile(dir / "a.txt"), "a\r\nb\r\n\n");
}

TEST_F(DiagnosticWrites, ExtractorThrowsIOExceptionWhenSamplesCannotBeWritten) {
    // Two 8-bit gray pixels need 2 bytes, which "ab" supplies, so the extractor gets as far as
    // writing.
    trmtest::PdfBuilder b;
    const int image = b.addStream("/Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 "
                                  "/ColorSpace /DeviceGray",
                                  "ab");
    b.addPage("<< /XObject << /I " + trmtest::ref(image) + " >> >>", "/I Do");
    trmtest::writeFile(dir / "in.pdf", b.build());
    auto document = pdflib::Document::open(wide(dir / "in.pdf"));
    PDFXObjectExtractor extractor(wide(dir.path()));
    // Injected after the input is written and opened, so that the fault is left for the
    // extractor's own write.
    os::injectFault(os::FaultPoint::Write, ENOSPC);
    try {
        extractor.walk(*document);
        FAIL() << "no exception";
    } catch (const IOException& e) {
        EXPECT_EQ(e.getDetail()->getErrorCode(), ENOSPC);
    }
}

} // namespace
