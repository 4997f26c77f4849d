/*
 * Parses shortcuts built in memory by shellLinkBytes, first in valid forms and then damaged ones,
 * which must be refused.
 */
#include <gtest/gtest.h>

#include "ShellLinkWriter.h"
#include "TRMANotesHelper/shortcut/ShellLink.h"

namespace {

TEST(ShellLinkTest, ReadsTargetAndArgumentsInEveryForm) {
    // Covers both text encodings, each with and without an item list before the link information.
    for (const bool unicode : {true, false})
        for (const bool itemList : {true, false}) {
            ShellLink link;
            ASSERT_TRUE(link.parse(shellLinkBytes({"C:\\Notes\\NLNOTES.EXE", "=\"D:\\My N\\notes.ini\" -x", unicode, itemList})))
                << unicode << itemList;
            EXPECT_EQ(link.path(), u"C:\\Notes\\NLNOTES.EXE");
            EXPECT_EQ(link.arguments(), u"=\"D:\\My N\\notes.ini\" -x");
        }
    ShellLink bare;
    ASSERT_TRUE(bare.parse(shellLinkBytes({"C:\\x.exe", "", true, false})));
    EXPECT_EQ(bare.arguments(), u"");
}

TEST(ShellLinkTest, EveryCutOrWrongHeaderFails) {
    const std::string whole = shellLinkBytes({"C:\\Notes\\notes.exe", "=C:\\n.ini", true, true});
    ShellLink link;
    // Past the arguments only the (optional) extra data follows.
    for (std::size_t size = 0; size + 4 < whole.size(); ++size)
        EXPECT_FALSE(link.parse(whole.substr(0, size))) << size;
    std::string wrongClass = whole;
    // Offset 4 is the first byte of the class identifier.
    wrongClass[4] ^= 1;
    EXPECT_FALSE(link.parse(wrongClass));
    // A link information size beyond the file.
    std::string oversized = whole;
    // The target is the second byte of the size, after the header and the item list with its own
    // size field. 0x7F there makes the size at least 0x7F00, or 32512.
    oversized[0x4C + 2 + 6 + 1] = '\x7F';
    EXPECT_FALSE(link.parse(oversized));
    EXPECT_FALSE(link.load(u"/nonexistent/x.lnk"));
}

} // namespace
