/*
 * Checks the custom properties against real package files in a temporary directory: creating the
 * part with its relationship and content type, choosing relationship ids and pids, leaving
 * untouched elements alone, and saving without a load. Results are mostly read back through a
 * Python helper that lists properties, override and relationship as tab-separated lines, so the
 * expectations don't depend on the code under test.
 */
#include <gtest/gtest.h>

#include "../../tags/tests/TagTestSupport.h"
#include "engine/docprops/CustomProperties.h"
#include "engine/xml/XMLPlatform.h"
#include "engine/zip/ChilkatZip.h"

using namespace tagtest;

namespace {

const std::string kUserFmtid = "{D5CDD505-2E9C-101B-9397-08002B2CF9AE}";

// The root has the custom properties namespace as its default and "vt" for the value types, so new
// elements can reuse both without a further declaration.
std::string customPart(const std::string& properties) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
           "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
           "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">" +
           properties + "</Properties>";
}

class CustomPropertiesTest : public ::testing::Test {
protected:
    // Declared first and so destroyed last, which keeps the XML platform up for the whole of each
    // test.
    XMLPlatformUse xml;
    trmtest::TempDir dir;
    std::filesystem::path file = dir / "a.docx";
};

} // namespace

TEST_F(CustomPropertiesTest, APackageWithoutThePartGetsPartRelationshipAndContentType) {
    makePackage(file, minimalPackage({"rId1", "rId2", "rId7"}));
    setCustomProperties(file, {{u"b", u"lpwstr", u"second"}, {u"a", u"i4", u"12"}});
    // The pids follow the order of names, not the order in which the properties were passed: "a"
    // gets 2 and "b" gets 3. The highest existing id is rId7, so the new relationship is rId8.
    EXPECT_EQ(customPropertiesByPython(file), (std::vector<std::string>{
                                                  "property\ta\t" + kUserFmtid + "\t2\ti4\t12",
                                                  "property\tb\t" + kUserFmtid + "\t3\tlpwstr\tsecond",
                                                  "override",
                                                  "rel\trId8",
                                              }));

    ChilkatZip zip(wide(file));
    CustomProperties props(zip);
    ASSERT_TRUE(props.has(u"b"));
    EXPECT_EQ(*props.get(u"b"), (CustomProperty{u"lpwstr", u"second"}));
    // Property names are compared with letter case, unlike the format identifier.
    EXPECT_FALSE(props.has(u"B"));
}

TEST_F(CustomPropertiesTest, RelationshipIdsThatDoNotBeginWithRIdGiveRId1) {
    // None of these ids starts with the exact letters "rId", so the highest number stays 0 and the
    // new id is rId1.
    makePackage(file, minimalPackage({"R5", "rid9", "RID3"}));
    setCustomProperties(file, {{u"x", u"lpwstr", u"y"}});
    auto lines = customPropertiesByPython(file);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "rel\trId1");
}

TEST_F(CustomPropertiesTest, OnlyChangedPropertiesAreWrittenEverythingElseStays) {
    auto entries = minimalPackage();
    // Four cases in one part: a vector whose members must survive, a property with a foreign
    // identifier and the highest pid, a user-defined one with a lower-case identifier and an extra
    // attribute, and one that is set to its old value.
    entries["docProps/custom.xml"] = customPart(
        "<property fmtid=\"" + kUserFmtid + "\" pid=\"2\" name=\"List\">"
        "<vt:vector size=\"2\" baseType=\"lpwstr\"><vt:lpwstr>one</vt:lpwstr><vt:lpwstr>two</vt:lpwstr></vt:vector></property>"
        "<property fmtid=\"{11111111-2222-3333-4444-555555555555}\" pid=\"9\" name=\"Foreign\"><vt:lpwstr>f</vt:lpwstr></property>"
        "<property fmtid=\"{d5cdd505-2e9c-101b-9397-08002b2cf9ae}\" pid=\"4\" name=\"Mine\" linkTarget=\"bm\">"
        "<vt:lpwstr>old</vt:lpwstr></property>"
        "<property fmtid=\"" + kUserFmtid + "\" pid=\"3\" name=\"Same\"><vt:bool>true</vt:bool></property>");
    // The override is there from the start, so the single "override" line expected below also
    // shows that save() adds no second one.
    entries["[Content_Types].xml"].insert(entries["[Content_Types].xml"].find("</Types>"),
                                          "<Override PartName=\"/docProps/custom.xml\" ContentType=\"application/"
                                          "vnd.openxmlformats-officedocument.custom-properties+xml\"/>");
    makePackage(file, entries);
    {
        // The inner scope ends the archive object before the file is read again from outside.
        ChilkatZip zip(wide(file));
        CustomProperties props(zip);
        EXPECT_TRUE(props.has(u"Mine")); // the identifier is compared without letter case
        EXPECT_FALSE(props.has(u"Foreign"));
        // The vector's first child is an element without a node value, hence the empty text.
        EXPECT_EQ(*props.get(u"List"), (CustomProperty{u"vector", u""}));
        EXPECT_EQ(props.get(u"Missing")->type, u""); // looked at, not set: not written
        props.get(u"Same")->value = u"true";         // unchanged
        props.get(u"Mine")->value = u"new";
        auto added = props.get(u"Added");
        added->type = u"lpwstr";
        added->value = u"a & <b>";
        props.save();
        // save() only changes the archive object; this call brings the result into the file.
        zip.commit(true);
    }
    const std::string lowerFmtid = "{d5cdd505-2e9c-101b-9397-08002b2cf9ae}";
    // Old properties keep their places, and the added one comes last with pid 10, one above the
    // foreign property's 9. "Missing" is absent because its type was never set, and no "rel" line
    // appears because the part already existed.
    EXPECT_EQ(customPropertiesByPython(file), (std::vector<std::string>{
                                                  "property\tList\t" + kUserFmtid + "\t2\tvector\t",
                                                  "property\tForeign\t{11111111-2222-3333-4444-555555555555}\t9\tlpwstr\tf",
                                                  "property\tMine\t" + lowerFmtid + "\t4\tlpwstr\tnew",
                                                  "property\tSame\t" + kUserFmtid + "\t3\tbool\ttrue",
                                                  "property\tAdded\t" + kUserFmtid + "\t10\tlpwstr\ta & <b>",
                                                  "override",
                                              }));
    // The helper's lines don't show vector members or extra attributes, so the raw XML is searched
    // for both; each must occur exactly once.
    auto r = trmtest::run({trmtest::python(), "-c",
                           "import sys,zipfile\n"
                           "x = zipfile.ZipFile(sys.argv[1]).read('docProps/custom.xml').decode()\n"
                           "print(x.count('<vt:lpwstr>one</vt:lpwstr><vt:lpwstr>two</vt:lpwstr>'), x.count('linkTarget=\"bm\"'))\n",
                           file.string()});
    EXPECT_EQ(r.output, "1 1\n");
}

TEST_F(CustomPropertiesTest, SavingWithoutLoadingChangesNothing) {
    makePackage(file, minimalPackage());
    std::string before = trmtest::readFile(file);
    {
        ChilkatZip zip(wide(file));
        CustomProperties props(zip);
        // Neither has() nor get() was called, so nothing is loaded and save() returns before
        // opening the archive; the file must stay the same byte for byte.
        props.save();
    }
    EXPECT_EQ(trmtest::readFile(file), before);
}
