/*
 * Checks list files from both ends: what readListFile makes of given text, and whether it reads
 * back what the launcher's createListFile writes. The fixture writes files into its own temporary
 * folder, either as encoded text through put or as raw bytes through refusal. Injected faults
 * stand in for disk and access errors.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "TestSupport.h"
#include "launcher/ListFile.h"
#include "platform/os/FaultInjection.h"
#include "platform/os/Files.h"
#include "utils/TextConversion.h"
#include "workflow/filelist/ListFile.h"

namespace {

using Texts = std::vector<std::u16string>;

class ListFileTest : public ::testing::Test {
protected:
    // Faults are global state, so one left over would fail the next test's file calls.
    void TearDown() override { os::clearFaults(); }

    // Encodes the text without a byte-order mark, as readListFile expects it, and returns the path
    // in the program's form.
    std::u16string put(const std::u16string& text, const std::string& name = "list.tmp") {
        trmtest::writeFile(dir / name, qvutils::toUTF16LE(text));
        return os::fromNativePath((dir / name).string());
    }
    // The reason given for refusing the text; empty when it was read.
    std::u16string refusal(const std::string& bytes) {
        // Takes bytes, not text, so that sizes and contents which are not UTF-16 can be tried too.
        trmtest::writeFile(dir / "bad.tmp", bytes);
        try {
            readListFile(os::fromNativePath((dir / "bad.tmp").string()));
            return {};
        } catch (const ListFileException& e) {
            return e.getDetail()->getDescription();
        }
    }

    trmtest::TempDir dir;
};

TEST_F(ListFileTest, LinesAsTheIntegrationsWriteThem) {
    struct Case {
        std::u16string text;
        Texts lines;
    };
    // The marker is dropped wherever it stands and lines after it are still read; only the exact
    // capitals count, so "endinput" stays. Empty lines are kept as empty entries.
    const Case cases[] = {
        {u"", {}},
        {u"/a/x.pptx\n/b/y.pdf\n", {u"/a/x.pptx", u"/b/y.pdf"}},
        {u"/a/x.pptx\r\n/b/y.pdf", {u"/a/x.pptx"}}, // no line feed: the last path is lost
        {u"NOCOMPRESSION\n/a/x.pptx\nENDINPUT\n/a/x.pptx\n", {u"NOCOMPRESSION", u"/a/x.pptx", u"/a/x.pptx"}},
        {u"ENDINPUT\nendinput\n\n/c d/é.docx\n", {u"endinput", u"", u"/c d/é.docx"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readListFile(put(c.text)), c.lines) << std::string(c.text.begin(), c.text.end());
}

TEST_F(ListFileTest, ListsTheIntegrationsWriteReadBack) {
    // A name that is not UTF-8 travels with its bytes as unpaired surrogates.
    const Texts lines{u"/home/u/Präsentation.pptx", u"", u"/tmp/😀.jpg", u"/tmp/caf\xDCE9.png"};
    std::u16string path;
    ASSERT_EQ(createListFile(lines, path), os::ERROR_SUCCESS_);
    EXPECT_EQ(readListFile(path), lines);
    os::deleteFile(path);
}

TEST_F(ListFileTest, ResultLinesAreAppendedAfterTheListAndNeverCreateAFile) {
    // Outlook's form: the zip target, the paths and the marker, behind which the result lines go.
    const std::u16string list = put(u"NOCOMPRESSION\n/tmp/a.pptx\nENDINPUT\n");
    ASSERT_EQ(appendListFileLine(list, u"/tmp/\u0416.pptx"), os::ERROR_SUCCESS_);
    EXPECT_EQ(trmtest::readFile(dir / "list.tmp"),
              qvutils::toUTF16LE(u"NOCOMPRESSION\n/tmp/a.pptx\nENDINPUT\n/tmp/\u0416.pptx\n"));  // no CR, no BOM

    EXPECT_NE(appendListFileLine(os::fromNativePath((dir / "missing.tmp").string()), u"/x"), os::ERROR_SUCCESS_);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.tmp"));
    // The list exists and opens, so the error comes from writing: ENOSPC must come back as a full
    // disk.
    os::injectFault(os::FaultPoint::Write, ENOSPC);
    EXPECT_EQ(appendListFileLine(list, u"/tmp/b.pptx"), os::ERROR_DISK_FULL);
}

TEST_F(ListFileTest, FilesThatAreNoListAreRefusedWithTheirReason) {
    // Three bytes, so the parity check refuses it before any decoding.
    EXPECT_NE(refusal("/a\n").find(u"not a list of paths in UTF-16"), std::u16string::npos); // odd size
    // The length of 5 is given because the string would otherwise end at the NUL.
    EXPECT_NE(refusal(qvutils::toUTF16LE(std::u16string(u"/a\0b\n", 5))).find(u"UTF-16"), std::u16string::npos);
    // Unlike DCE9 above, D800 stands for no byte of a name, so it is refused when its line ends.
    EXPECT_NE(refusal(qvutils::toUTF16LE(u"/a\xD800.pptx\n")).find(u"UTF-16"), std::u16string::npos);
    EXPECT_NE(refusal(qvutils::toUTF16LE(std::u16string(kMaxListFileLineLength + 1, u'a') + u"\n")).find(u"longer than 32767"),
              std::u16string::npos);
    std::u16string many;
    // The loop runs to the cap inclusive, giving 32769 lines, one too many.
    for (std::size_t i = 0; i <= kMaxListFileLines; ++i)
        many += u"/f\n";
    EXPECT_NE(refusal(qvutils::toUTF16LE(many)).find(u"more than 32768 lines"), std::u16string::npos);
    // Two bytes over keeps the size even, so that the size cap is the sole reason to refuse.
    EXPECT_NE(refusal(std::string(kMaxListFileBytes + 2, 'a')).find(u"larger than"), std::u16string::npos);
    // The longest line allowed is still read, which pins the limit to exactly 32767.
    EXPECT_EQ(refusal(qvutils::toUTF16LE(std::u16string(kMaxListFileLineLength, u'a') + u"\n")), u"");

    const std::u16string missing = os::fromNativePath((dir / "missing.tmp").string());
    try {
        readListFile(missing);
        FAIL();
    } catch (const ListFileException& e) {
        EXPECT_EQ(e.getDetail()->getDescription(),
                  u"The list of files " + missing + u" cannot be used: it cannot be read (The system cannot find the file specified).");
    }
    // The list is there but cannot be opened; that too must end as a ListFileException.
    os::injectFault(os::FaultPoint::OpenFile, EACCES);
    EXPECT_THROW(readListFile(put(u"/a\n")), ListFileException);
}

TEST_F(ListFileTest, OnlyTemporaryListFilesCountAsOurs) {
    // Copied into a string, because the pointer from getenv may not survive the setenv that
    // follows.
    const std::string old = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    ::setenv("TMPDIR", dir.path().c_str(), 1);
    std::filesystem::create_directory(dir / "qvs1.tmp.d");
    const std::u16string folder = os::fromNativePath(dir.path().string());
    struct Case {
        std::string name;
        bool ours;
    };
    // The accepted names have the prefix, capital hexadecimal digits and ".tmp"; no digits, small
    // letters, five digits, another prefix or another ending are turned down.
    const Case cases[] = {
        {"qvs1A2B.tmp", true}, {"trmF.tmp", true},      {"qvs.tmp", false},    {"qvs1a2b.tmp", false},
        {"qvs12345.tmp", false}, {"list.tmp", false},   {"qvs1A2B.txt", false}, {"qvs1.tmp.d", false},
    };
    for (const auto& c : cases) {
        // The folder of this name was made above and must not be overwritten by a file.
        if (c.name != "qvs1.tmp.d")
            trmtest::writeFile(dir / c.name, "");
        EXPECT_EQ(isTemporaryListFile(folder + u"/" + os::fromNativePath(c.name)), c.ours) << c.name;
    }
    // The name itself would pass, so the refusal below comes from the folder alone.
    trmtest::writeFile(dir / "qvs1.tmp.d" / "qvs1.tmp", "");
    EXPECT_FALSE(isTemporaryListFile(folder + u"/qvs1.tmp.d/qvs1.tmp")); // not directly in the folder
    EXPECT_FALSE(isTemporaryListFile(folder + u"/qvs2.tmp"));           // no such file
    // An unset variable was saved as empty, so it is removed again and not set to an empty value.
    if (old.empty())
        ::unsetenv("TMPDIR");
    else
        ::setenv("TMPDIR", old.c_str(), 1);
}

} // namespace
