/*
 * Pins down the error model from the outside: the exact wording of messages, the numeric codes,
 * and the questions an exception answers about its cause. Most tests build a detail, hand it to an
 * exception and look at what comes back through the exception, so they cover the forwarding as
 * well as the detail itself. Tables of cases keep the expected texts side by side; the wording is
 * compared character by character, so a change to a description's punctuation has to be made here
 * too.
 */
#include "engine/errors/Exception.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

// Gives gtest a plain string to print when a comparison fails. Units from 0x80 up become '?', so
// only the ASCII part of a text is really compared.
std::string narrow(const std::u16string& s) {
    std::string out;
    for (char16_t c : s)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

} // namespace

TEST(ErrorModel, MessagesOfEveryDetailKind) {
    struct Case {
        std::u16string message;
        std::u16string expected;
    };
    // Each exception is a temporary that deletes its detail; only the finished message stays in
    // the table. The dual case shows the double brackets: the outer pair comes from getMessage,
    // the inner one from the pair's own description.
    const Case cases[] = {
        {IOException().getMessage(), u"I/O exception"},
        {Exception(new HRESULTErrorDetail(static_cast<os::HRESULT>(0x80004005u), u"")).getMessage(),
         u"General exception [HRESULT(80004005)]"},
        // Win32 facility: the system text keeps its line break, then the context.
        {IOException(new HRESULTErrorDetail(os::E_ACCESSDENIED, u"writing stream")).getMessage(),
         u"I/O exception [HRESULT(80070005) - Access is denied.\r\n - writing stream]"},
        // Win32 facility without a system text: only the context follows.
        {IOException(new HRESULTErrorDetail(static_cast<os::HRESULT>(0x8007FFFFu), u"ctx")).getMessage(),
         u"I/O exception [HRESULT(8007ffff) - ctx]"},
        // Hex without leading zeros; facility 3 (storage) has no system part.
        {IOException(new HRESULTErrorDetail(static_cast<os::HRESULT>(0x80030070u), u"")).getMessage(),
         u"I/O exception [HRESULT(80030070)]"},
        {IOException(new HRESULTErrorDetail(1, u"")).getMessage(), u"I/O exception [HRESULT(1)]"},
        {IOException(new ZlibErrorDetail(1, u"")).getMessage(), u"I/O exception [zlib(1)]"},
        {IOException(new ZlibErrorDetail(-1, u"")).getMessage(), u"I/O exception [zlib(-1)]"},
        {IOException(new ZlibErrorDetail(-3, u"invalid stored block lengths")).getMessage(),
         u"I/O exception [zlib(Z_DATA_ERROR) - invalid stored block lengths]"},
        {FileNotFoundException(new DualErrorDetail(new ErrnoErrorDetail(2), new StringErrorDetail(u"/tmp/a b")))
             .getMessage(),
         u"File not found [[errno(2) - No such file or directory,/tmp/a b]]"},
        {TempFileCreationException(new StringErrorDetail(u"")).getMessage(), u"Temporary file creation failed []"},
        {FileCreateException(new ErrnoErrorDetail(28)).getMessage(),
         u"File creation failed [errno(28) - No space left on device]"},
        {SeekNotSupportedException().getMessage(), u"Seek not supported for this stream type"},
        {UnexpectedEOFException().getMessage(), u"Unexpected end of stream"},
        {Exception().getMessage(), u"General exception"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(narrow(c.message), narrow(c.expected));
}

TEST(ErrorModel, ZlibCodeNames) {
    // The last two rows have no name in the switch, one below the named range and one above it,
    // and must come out as plain numbers.
    const std::pair<int, std::u16string> names[] = {
        {-6, u"Z_VERSION_ERROR"}, {-5, u"Z_BUF_ERROR"}, {-4, u"Z_MEM_ERROR"}, {-3, u"Z_DATA_ERROR"},
        {-2, u"Z_STREAM_ERROR"},  {-7, u"-7"},          {2, u"2"},
    };
    for (const auto& [code, name] : names) {
        // Made without a message, so the description must end at the bracket, with no " - " after
        // it.
        ZlibErrorDetail detail(code);
        EXPECT_EQ(detail.getDescription(), u"zlib(" + name + u")");
        EXPECT_EQ(detail.getErrorCode(), code);
    }
}

TEST(ErrorModel, ErrorCodesAndDualDescriptionWithoutBlanks) {
    EXPECT_EQ(StringErrorDetail(u"x").getErrorCode(), 0);
    EXPECT_EQ(ErrnoErrorDetail(13).getErrorCode(), 13);
    EXPECT_EQ(HRESULTErrorDetail(os::E_FAIL).getErrorCode(), os::E_FAIL);
    // 1113 is 0x459, so the wrapped result is 0x80070459: facility 7, which brings in the system
    // text with its line break. The comma between the parts has no blank after it.
    DualErrorDetail dual(new StringErrorDetail(u"Failed to convert path \"p\" to ANSI"),
                         new HRESULTErrorDetail(os::hresultFromWin32(1113)));
    // A pair has no single code of its own and answers 0, even though its second part holds a
    // failing result.
    EXPECT_EQ(dual.getErrorCode(), 0);
    EXPECT_EQ(narrow(dual.getDescription()),
              narrow(u"[Failed to convert path \"p\" to ANSI,HRESULT(80070459) - No mapping for the Unicode "
                     u"character exists in the target multi-byte code page.\r\n]"));
}

TEST(ErrorModel, Win32ToHresult) {
    // Zero and negative values pass through unchanged, so a value that already is a failing
    // HRESULT is not wrapped a second time.
    EXPECT_EQ(os::hresultFromWin32(0), 0);
    EXPECT_EQ(os::hresultFromWin32(-5), -5);
    EXPECT_EQ(static_cast<std::uint32_t>(os::hresultFromWin32(5)), 0x80070005u);
    // Only the low 16 bits of the code survive: 0x12345 becomes 0x2345 under the 0x8007 prefix.
    EXPECT_EQ(static_cast<std::uint32_t>(os::hresultFromWin32(0x12345)), 0x80072345u);
}

TEST(ErrorModel, CaughtThroughTheBaseKeepsClassTextAndDetail) {
    try {
        throw FileNotFoundException(new ErrnoErrorDetail(2));
    } catch (const IOException& e) {
        // Catching by reference keeps the thrown object whole, so the virtual getText still
        // answers for the derived class rather than with the text of IOException.
        EXPECT_EQ(e.getText(), u"File not found");
        // ASSERT rather than EXPECT, because the next line dereferences the pointer.
        ASSERT_NE(e.getDetail(), nullptr);
        EXPECT_EQ(e.getDetail()->getErrorCode(), 2);
        EXPECT_STREQ(e.what(), "File not found [errno(2) - No such file or directory]");
    }
}

// Every form a full disk reaches the program in is known as one; nothing else is.
TEST(ErrorModel, AFullDiskIsKnownInEveryForm) {
    // The rows cover both orders of a pair, since either part may carry the reason. The negative
    // rows show that the answer comes from the type and code of a detail: an errno is translated
    // to a Win32 code first, so a raw 112 does not count, and a text is not searched for its
    // wording.
    struct Case {
        const char* what;
        ErrorDetail* detail;
        bool diskFull;
    } cases[] = {
        {"ENOSPC", new ErrnoErrorDetail(ENOSPC), true},
        {"EDQUOT", new ErrnoErrorDetail(EDQUOT), true},
        {"ERROR_DISK_FULL", new HRESULTErrorDetail(112), true},
        {"ERROR_HANDLE_DISK_FULL", new HRESULTErrorDetail(39), true},
        {"HRESULT of 112", new HRESULTErrorDetail(static_cast<os::HRESULT>(0x80070070u)), true},
        {"HRESULT of 39", new HRESULTErrorDetail(static_cast<os::HRESULT>(0x80070027u)), true},
        {"STG_E_MEDIUMFULL", new HRESULTErrorDetail(static_cast<os::HRESULT>(0x80030070u)), true},
        {"reason and name", new DualErrorDetail(new ErrnoErrorDetail(ENOSPC), new StringErrorDetail(u"a.zip")), true},
        {"name and reason", new DualErrorDetail(new StringErrorDetail(u"a"), new HRESULTErrorDetail(os::hresultFromWin32(112))), true},
        {"EACCES", new ErrnoErrorDetail(EACCES), false},
        {"access denied", new HRESULTErrorDetail(os::E_ACCESSDENIED), false},
        {"errno 112 is not a Win32 code", new ErrnoErrorDetail(112), false},
        {"text", new StringErrorDetail(u"There is not enough space on the disk."), false},
        {"zlib", new ZlibErrorDetail(-5), false},
    };
    // The temporary exception takes ownership of the detail and deletes it, so a row can be used
    // only once.
    for (const auto& c : cases)
        EXPECT_EQ(IOException(c.detail).meansDiskFull(), c.diskFull) << c.what;
    // Without a detail the question must be answered with false before any pointer is followed.
    EXPECT_FALSE(IOException().meansDiskFull());
}

// A failed check on what a file holds says so through its detail, which reads as the detail it
// wraps; no other failure does.
TEST(ErrorModel, ADamagedFileIsKnownByItsDetail) {
    const IOException text(new DamagedFileDetail(u"Record length overrun"));
    EXPECT_TRUE(text.meansDamagedFile());
    EXPECT_EQ(text.getMessage(), u"I/O exception [Record length overrun]");
    // The wrapped result is 0, so facility 0 adds no system text and only the context follows; the
    // wrapper adds no words of its own.
    const IOException wrapped(new DamagedFileDetail(new HRESULTErrorDetail(0, u"reading 0 bytes from stream")));
    EXPECT_TRUE(wrapped.meansDamagedFile());
    EXPECT_EQ(wrapped.getMessage(), u"I/O exception [HRESULT(0) - reading 0 bytes from stream]");
    // The mark sits in the second part here, so the pair has to ask both.
    EXPECT_TRUE(IOException(new DualErrorDetail(new StringErrorDetail(u"a"), new DamagedFileDetail(u"b"))).meansDamagedFile());
    // The same words as in the first case but in a plain text detail: the type makes the mark, not
    // the wording.
    EXPECT_FALSE(IOException(new StringErrorDetail(u"Record length overrun")).meansDamagedFile());
    EXPECT_FALSE(IOException(new HRESULTErrorDetail(os::E_ACCESSDENIED)).meansDamagedFile());
    EXPECT_FALSE(IOException().meansDamagedFile());
}
