/*
 * Writes rows to a string stream and compares the whole output byte for byte, so the byte-order
 * mark, quoting and line ends are checked together.
 */
#include "utils/CsvWriter.h"

#include <sstream>

#include <gtest/gtest.h>

using namespace qvutils;

TEST(CsvWriter, QuotesOnlyWhereNeededAndEndsLinesWithCrLf) {
    std::ostringstream out;
    {
        CsvWriter writer(out, {u"File", u"Size"});
        writer.writeRow({u"a,b", u"\""});
        // A row without fields and a row with one empty field give the same bytes, a bare CR LF.
        writer.writeRow({});
        writer.writeRow({u"line\nfeed", u" padded ", u"cr\r", u"r\u00e9sum\u00e9.pptx"});
        writer.writeRow({u""});
    }
    EXPECT_EQ(out.str(), "\xEF\xBB\xBF"
                         "File,Size\r\n"
                         "\"a,b\",\"\"\"\"\r\n"
                         "\r\n"
                         "\"line\nfeed\", padded ,\"cr\r\",r\xC3\xA9sum\xC3\xA9.pptx\r\n"
                         "\r\n");
}

TEST(CsvWriter, FieldCutAtNulKeepsItsClosingQuote) {
    std::ostringstream out;
    CsvWriter writer(out, {});
    // The length 7 carries the NUL and the text after it into the field; without it the string
    // would already end at "a,b".
    writer.writeRow({std::u16string(u"a,b\0c\"d", 7), u"next"});
    EXPECT_EQ(out.str(), "\xEF\xBB\xBF\r\n\"a,b\",next\r\n");
}
