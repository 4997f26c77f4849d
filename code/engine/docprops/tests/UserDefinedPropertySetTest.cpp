/*
 * Checks UserDefinedPropertySet against real compound files built in a temporary directory. The
 * writing tests go through a storage opened read-write and exclusive, commit the property set
 * first and the storage second, then reopen the file read-only to see what was kept. Between them
 * the tests cover a missing set, a set created by the first write, text converted to suit the
 * set's code page, and the context attached to failures.
 */
#include <gtest/gtest.h>

#include "../../tags/tests/TagTestSupport.h"
#include "engine/docprops/UserDefinedPropertySet.h"
#include "engine/errors/Exception.h"

using namespace tagtest;
using namespace olestorage;

namespace {

class UserDefinedPropertySetTest : public ::testing::Test {
protected:
    trmtest::TempDir dir;
    // Initialised from dir, so it must stay declared after it.
    std::filesystem::path file = dir / "a.xls";

    StoragePtr open(std::uint32_t mode) {
        StoragePtr storage;
        // EXPECT rather than ASSERT, because a fatal gtest assertion can't be used in a function
        // that returns a value.
        EXPECT_EQ(openStorage(wide(file), mode, storage), S_OK);
        return storage;
    }
    // A document summary stream whose sections are given by (format id, code page).
    void writeSummaryStream(const std::vector<std::pair<Guid, std::uint16_t>>& sections) {
        PropertySetStream set;
        for (const auto& [fmtid, codePage] : sections)
            set.addSection(fmtid, codePage);
        makeCompoundFile(file, {{u"Workbook", std::string(600, 'b')}, {u"\u0005DocumentSummaryInformation", set.serialize()}});
    }
};

} // namespace

TEST_F(UserDefinedPropertySetTest, ReadingWithoutASetFindsNothingAndCreatesNothing) {
    makeCompoundFile(file);
    std::string before = trmtest::readFile(file);
    {
        // The storage lives in its own scope so that it is released before the file is compared.
        StoragePtr storage = open(STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
        UserDefinedPropertySet set(storage);
        PropertyValue value;
        EXPECT_FALSE(set.read(u"QVTAG", value));
        EXPECT_FALSE(set.isAnsi());
        // Both commits run although nothing was written: the byte comparison below shows that a
        // failed read followed by commits leaves the file untouched.
        set.commit();
        EXPECT_EQ(storage->commit(), S_OK);
    }
    EXPECT_EQ(trmtest::readFile(file), before);
}

TEST_F(UserDefinedPropertySetTest, WritingCreatesAUnicodeSet) {
    makeCompoundFile(file);
    {
        StoragePtr storage = open(STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
        UserDefinedPropertySet set(storage);
        set.write(u"Wide", PropertyValue::lpwstr(u"caf\u00e9"));
        set.write(u"Narrow", PropertyValue::lpstr("na\xefve")); // becomes a wide string
        // The explicit length keeps the leading zero byte; a plain C string would end there and
        // give an empty blob.
        set.write(u"Blob", PropertyValue::blob(std::string("\x00\x01\xff", 3)));
        set.commit();
        EXPECT_EQ(storage->commit(), S_OK);
    }
    StoragePtr storage = open(STGM_READ | STGM_SHARE_DENY_WRITE);
    UserDefinedPropertySet set(storage);
    PropertyValue value;
    ASSERT_TRUE(set.read(u"narrow", value)); // names ignore letter case
    EXPECT_EQ(value.type, VT_LPWSTR);
    EXPECT_EQ(value.text, u"na\u00efve");
    // Reads the file back by a second route. The fields are name, type number and value: 65 is
    // VT_BLOB, with its bytes in hex, and 31 is VT_LPWSTR. The expected order is by name, not the
    // order of writing.
    EXPECT_EQ(userPropertiesByPython(file),
              (std::vector<std::string>{"Blob\t65\t0001ff", "Narrow\t31\tna\u00efve", "Wide\t31\tcaf\u00e9"}));
}

TEST_F(UserDefinedPropertySetTest, WideTextInAnAnsiSetIsStoredAsEightBitText) {
    // The set exists beforehand with code page 1252, so write has to follow its encoding instead
    // of creating a Unicode set.
    writeSummaryStream({{FMTID_DocSummaryInformation, 1252}, {FMTID_UserDefinedProperties, 1252}});
    {
        StoragePtr storage = open(STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
        UserDefinedPropertySet set(storage);
        EXPECT_TRUE(set.isAnsi());
        set.write(u"QVTAG2", PropertyValue::lpwstr(u"0102ab"));
        set.write(u"Greek", PropertyValue::lpwstr(u"\u03b1")); // not in the ANSI code page: stays wide
        set.commit();
        EXPECT_EQ(storage->commit(), S_OK);
    }
    StoragePtr storage = open(STGM_READ | STGM_SHARE_DENY_WRITE);
    UserDefinedPropertySet set(storage);
    PropertyValue value;
    ASSERT_TRUE(set.read(u"QVTAG2", value));
    // Written as VT_LPWSTR but read back as VT_LPSTR, so callers must be ready for either text
    // type.
    EXPECT_EQ(value.type, VT_LPSTR);
    EXPECT_EQ(value.bytes, "0102ab");
    ASSERT_TRUE(set.read(u"Greek", value));
    EXPECT_EQ(value.type, VT_LPWSTR);
}

TEST_F(UserDefinedPropertySetTest, FailuresCarryTheirContext) {
    // Forty bytes of 0x7f don't form a property set header, so the stream exists but can't be
    // parsed.
    makeCompoundFile(file, {{u"\u0005DocumentSummaryInformation", std::string(40, '\x7f')}});
    // Turns the outcome of an action into text. The two bracketed markers tell an exception
    // without detail from no exception, and an exception of another type escapes and fails the
    // test.
    auto contextOf = [&](auto action) -> std::u16string {
        try {
            action();
        } catch (const IOException& e) {
            return e.getDetail() ? e.getDetail()->getDescription() : u"(no detail)";
        }
        return u"(no failure)";
    };
    PropertyValue value;
    std::u16string reading = contextOf([&] { UserDefinedPropertySet(open(STGM_READ | STGM_SHARE_DENY_WRITE)).read(u"x", value); });
    // Looks for the context as a substring, leaving the rest of the message open; the write case
    // below pins the whole text.
    EXPECT_NE(reading.find(u"opening user-defined property set"), std::u16string::npos) << narrow(reading);

    makeCompoundFile(file);
    std::u16string writing = contextOf([&] {
        UserDefinedPropertySet(open(STGM_READ | STGM_SHARE_DENY_WRITE)).write(u"x", PropertyValue::i4(1));
    });
    EXPECT_EQ(writing, u"HRESULT(80030005) - opening user-defined property set"); // storage opened read-only
}
