#include <gtest/gtest.h>

#include "platform/os/Files.h"
#include "workflow/commandline/CommandLine.h"

namespace {

using Texts = std::vector<std::u16string>;

TEST(CommandLine, TokensQuotesAndSwitches) {
    struct Case {
        std::u16string text;
        std::u16string program;
        Texts switches;
        Texts files;
    };
    const Case cases[] = {
        {u"Trimora", u"Trimora", {}, {}},
        {u"\"/opt/my apps/Trimora\" /outlook /tmp/qvs1.tmp", u"/opt/my apps/Trimora", {u"/outlook"}, {u"/tmp/qvs1.tmp"}},
        // A quoted switch is a switch; a quoted path with blanks is one argument.
        {u"T \"/files\" \"/home/u/My Lists/qvs2.tmp\"", u"T", {u"/files"}, {u"/home/u/My Lists/qvs2.tmp"}},
        // Two blanks give an empty argument; an unknown or other-case switch is a file argument.
        {u"T a  b /OUTLOOK /hwnd=1A2B", u"T", {u"/hwnd=1A2B"}, {u"a", u"", u"b", u"/OUTLOOK"}},
        // Absolute paths are file arguments; "/hwnd=" alone is still a switch (and ignored later).
        {u"T /home/u/a.pptx /hwnd= /shellzip+email", u"T", {u"/hwnd=", u"/shellzip+email"}, {u"/home/u/a.pptx"}},
        // A missing closing quote makes the rest one token.
        {u"T \"/x/unfinished name", u"T", {}, {u"/x/unfinished name"}},
        {u"T \"\"", u"T", {}, {u""}},
    };
    for (const auto& c : cases) {
        const CommandLine line(c.text);
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_EQ(line.fullText(), c.text);
        EXPECT_EQ(line.programPath(), c.program);
        EXPECT_EQ(line.switches(), c.switches);
        EXPECT_EQ(line.fileArguments(), c.files);
    }
}

TEST(CommandLine, ProcessArgumentsAreOneTokenEachAndRelativePathsAreMadeWhole) {
    const CommandLine line = CommandLine::fromArguments(
        {"/usr/bin/Trimora", "/shelloptcopies", "/home/u/Präsentation 1.pptx", "", "say \"hi\".pdf", "a\nb.docx"},
        u"/home/u");
    EXPECT_EQ(line.programPath(), u"/usr/bin/Trimora");
    EXPECT_EQ(line.switches(), Texts{u"/shelloptcopies"});
    EXPECT_EQ(line.fileArguments(), (Texts{u"/home/u/Präsentation 1.pptx", u"", u"/home/u/say \"hi\".pdf", u"/home/u/a\nb.docx"}));
    EXPECT_EQ(line.fullText(),
              u"/usr/bin/Trimora /shelloptcopies \"/home/u/Präsentation 1.pptx\" \"\" \"say \"hi\".pdf\" a\nb.docx");
    EXPECT_TRUE(line.hasSwitch(u"/shelloptcopies"));
    EXPECT_FALSE(line.hasSwitch(u"/shelloptCopies"));
}

// A file name is bytes: one that is not UTF-8 is taken as it is, and names the same file again.
TEST(CommandLine, ArgumentsThatAreNotUtf8KeepTheirBytes) {
    const CommandLine line = CommandLine::fromArguments({"Trimora", "/home/u/\xff.pptx", "caf\xe9.png"}, u"/home/u");
    EXPECT_EQ(line.fileArguments(), (Texts{u"/home/u/\xDCFF.pptx", u"/home/u/caf\xDCE9.png"}));
    EXPECT_EQ(os::nativePath(line.fileArguments()[1]), "/home/u/caf\xe9.png");
}

} // namespace
