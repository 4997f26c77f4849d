// The checks that refuse compound files: too old (PowerPoint 4 and 95), too new (Office 17 or
// later) and not saved by Office.
#include <gtest/gtest.h>

#include "OleTestFiles.h"
#include "engine/ole/OLEStorage.h"
#include "engine/versioncheck/MSOfficeSavedFile.h"
#include "engine/versioncheck/NewVersion.h"
#include "engine/versioncheck/OldVersion.h"

using namespace oletest;

namespace {

// Runs f and gives the message of an E it throws, or "<passed>" when it returns normally. An
// exception of another class is not caught here, so it fails the test instead of counting as a
// pass.
template <class E, class F> std::u16string messageOf(F&& f) {
    try {
        f();
    } catch (const E& e) {
        return e.getMessage();
    }
    return u"<passed>";
}

// The last case holds a storage "Header" with a stream "x" inside it: the name alone must not
// match, only a stream of that name.
TEST(CompoundFileChecks, OldPowerPointFormats) {
    trmtest::TempDir dir;
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> elements;
        bool old;
    } cases[] = {
        {"PowerPoint 4", {{"PP40", "4"}}, true},
        {"PowerPoint 95 / dual format",
         {{"Header", "95"}, {"PP97_DUALSTORAGE/PowerPoint Document", "p"}},
         true},
        {"PowerPoint 97", {{"PowerPoint Document", "p"}, {"Current User", "u"}}, false},
        {"a storage named Header is not the old stream",
         {{"Header/x", "x"}, {"PowerPoint Document", "p"}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeFile(dir / "f.ppt", c.elements);
        OLEStorage s;
        // The storage lives for one round of the loop, so it is destroyed before the next case
        // writes f.ppt again.
        s.open(wide(dir / "f.ppt"));
        EXPECT_EQ(messageOf<OldVersionException>([&] { OldVersion check(s); }),
                  c.old ? u"Old version of PowerPoint [Old version of PowerPoint]" : u"<passed>");
    }
}

// The message is the text followed by the detail in brackets, which is why the application appears
// twice there and once in getText(). The last line covers the default argument.
TEST(CompoundFileChecks, OldVersionTextNamesTheApplication) {
    EXPECT_EQ(OldVersionException(u"Word").getMessage(), u"Old version of Word [Old version of Word]");
    EXPECT_EQ(OldVersionException(u"Excel").getText(), u"Old version of Excel");
    EXPECT_EQ(OldVersionException().getText(), u"Old version of PowerPoint");
}

TEST(CompoundFileChecks, NewerOfficeAndOfficeSaved) {
    trmtest::TempDir dir;
    const std::u16string kNew = u"File created by new version of Office [not yet supported]";
    const std::u16string kNotOffice =
        u"The file was not created in Microsoft Office directly (it was created in a 3rd party application). "
        u"[not yet supported]";
    // The version carries its major number in the high 16 bits: 0x00110000 is 17 * 65536, hence
    // 17.0. With the top bit set, 0x80110000 is negative as a signed 32-bit number and must pass
    // both checks. No row expects both refusals.
    struct Case {
        const char* what;
        bool withSet;
        std::uint32_t version;
        bool tooNew, notOffice;
    } cases[] = {
        {"Office 2016 (16.0)", true, 0x00100000, false, false},
        {"version 17.0", true, 0x00110000, true, false},
        {"negative value", true, 0x80110000, false, false},
        {"version 0", true, 0, false, true},
        {"no document summary", false, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<std::string, std::string>> e{{"WordDocument", "w"}};
        // Without this stream the file must be judged like one with version 0. The name is written
        // as two literals because a hex escape takes every hex digit that follows, and the "D" of
        // "Document" would become part of it.
        if (c.withSet)
            e.push_back({"\x05"
                         "DocumentSummaryInformation",
                         summaryWithVersion(c.version)});
        makeFile(dir / "v.doc", e);
        OLEStorage s;
        s.open(wide(dir / "v.doc"));
        EXPECT_EQ(messageOf<NewVersionException>([&] { NewVersion check(s); }),
                  c.tooNew ? kNew : u"<passed>");
        // Runs on the storage the check above has already read, so neither check may depend on
        // having a freshly opened one.
        EXPECT_EQ(messageOf<MSOfficeSavedFileException>([&] { MSOfficeSavedFile check(s); }),
                  c.notOffice ? kNotOffice : u"<passed>");
    }
}

} // namespace
