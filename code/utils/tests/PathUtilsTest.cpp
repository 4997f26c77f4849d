/*
 * Runs the splitting helpers over one table of paths, then checks join with a slash on either
 * side, on both and on neither. In each row of the table the stem followed by the extension equals
 * the file name.
 */
#include "utils/PathUtils.h"

#include <gtest/gtest.h>

using namespace qvutils;

TEST(PathUtils, SplitsAtTheLastSlash) {
    struct Case {
        std::u16string path, parent, fileName, stem, extension;
    };
    // The rows hold the edge cases: a trailing slash leaves an empty file name, the dot in
    // "/a.d/b" belongs to the folder, and "b." has a lone dot as its extension.
    const Case cases[] = {
        {u"/home/u/report.final.pptx", u"/home/u", u"report.final.pptx", u"report.final", u".pptx"},
        {u"/a", u"/", u"a", u"a", u""},
        {u"name.zip", u"", u"name.zip", u"name", u".zip"},
        {u"/a/.pdf", u"/a", u".pdf", u"", u".pdf"},
        {u"/a/b/", u"/a/b", u"", u"", u""},
        {u"/a.d/b", u"/a.d", u"b", u"b", u""},
        {u"/a/..", u"/a", u"..", u"..", u""},
        {u"/a/trm1F.tmp.zip", u"/a", u"trm1F.tmp.zip", u"trm1F.tmp", u".zip"},
        {u"/a/b.", u"/a", u"b.", u"b", u"."},
        {u"", u"", u"", u"", u""},
    };
    for (const Case& c : cases) {
        // Names the failing row. Copying each UTF-16 unit into a char works because these paths
        // are plain ASCII.
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        EXPECT_EQ(parent(c.path), c.parent);
        EXPECT_EQ(fileName(c.path), c.fileName);
        EXPECT_EQ(stem(c.path), c.stem);
        EXPECT_EQ(extension(c.path), c.extension);
    }
}

TEST(PathUtils, JoinPutsExactlyOneSlashBetween) {
    EXPECT_EQ(join(u"/tmp", u"a.txt"), u"/tmp/a.txt");
    EXPECT_EQ(join(u"/tmp/", u"a.txt"), u"/tmp/a.txt");
    EXPECT_EQ(join(u"/tmp/", u"/a.txt"), u"/tmp/a.txt");
    EXPECT_EQ(join(u"/", u"a"), u"/a");
    EXPECT_EQ(join(u"", u"a"), u"a");
    EXPECT_EQ(join(u"/tmp", u""), u"/tmp");
    // parent drops the slash that join puts back.
    EXPECT_EQ(join(parent(u"/x/y/z.doc"), fileName(u"/x/y/z.doc")), u"/x/y/z.doc");
}
