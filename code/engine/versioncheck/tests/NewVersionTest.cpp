/*
 * Checks how NewVersion judges a zipped Office package by the AppVersion text in docProps/app.xml.
 * Small packages are made by a Python script in a temporary directory, and the check is then
 * constructed on their path. The cases cover the threshold and odd number forms, packages with
 * absent or damaged properties, files that are no package, and that a refused package keeps its
 * bytes.
 */
#include "engine/versioncheck/NewVersion.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/ooxml/AppProperties.h"
#include "engine/zip/ZipCompression.h"

namespace {

namespace fs = std::filesystem;

// With "python -c" the first argument after the script is sys.argv[1], here the path of the
// package. The properties part is written only when a second argument follows, so a package
// without it can be made too.
const char* kMakePackage = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('[Content_Types].xml', '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>')
    if len(sys.argv) > 2:
        z.writestr('docProps/app.xml', sys.argv[2])
)";

// Gives a well-formed properties part in the extended-properties namespace, with body placed after
// the Application element; an empty body leaves the part without a version.
std::string app(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
           "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
           "<Application>Microsoft Office PowerPoint</Application>" +
           body + "</Properties>";
}

std::string version(const std::string& text) { return app("<AppVersion>" + text + "</AppVersion>"); }

class PackageNewVersionTest : public ::testing::Test {
protected:
    // A null appXml leaves the part out, while a pointer to any string stores that string as it
    // is, even if it is broken XML. The counter gives each package its own name, so one made
    // earlier in the same test is not overwritten.
    std::u16string package(const std::string* appXml) {
        fs::path p = dir / ("p" + std::to_string(++count) + ".pptx");
        std::vector<std::string> argv = {trmtest::python(), "-c", kMakePackage, p.string()};
        if (appXml) argv.push_back(*appXml);
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns a string.
        EXPECT_EQ(trmtest::run(argv).exitCode, 0);
        return p.u16string();
    }
    trmtest::TempDir dir;
    int count = 0;
};

// The text must be a number as a whole: "1.7e1" is 17 and ".5e2" is 50, so both are refused, while
// "17e" passes. 16.9999 passes, so the value must not be rounded up to 17. Two AppVersion elements
// pass although either alone would be refused.
TEST_F(PackageNewVersionTest, ThresholdOnTheMajorAppVersion) {
    struct Case {
        std::string appXml;
        bool refused;
    } cases[] = {
        {version("16.0000"), false},
        {version("17.0000"), true},
        {version("17"), true},
        {version("+17"), true},
        {version("1.7e1"), true},
        {version(".5e2"), true},
        {version("16.9"), false},
        {version("16.9999"), false},
        {version(" 17.0000"), false},  // blanks make it no number: version 0
        {version("17.0000 "), false},
        {version("17e"), false},
        {version("17."), true},
        {version("abc"), false},
        {version(""), false},
        {version("-17"), false},
        {version("inf"), false},
        {version("1e400"), false},
        {version("0x11"), false},
        {app("<AppVersion>17.0000</AppVersion><AppVersion>17.0000</AppVersion>"), false},
        {app(""), false},
        {"<Properties><AppVersion>17.0000</AppVersion></Properties>", false},  // not the properties namespace
    };
    for (const auto& c : cases) {
        std::u16string path = package(&c.appXml);
        // The refusal is caught by hand because its message is compared as well; reaching the line
        // after the constructor means the package was accepted.
        if (c.refused) {
            try {
                NewVersion check(path);
                ADD_FAILURE() << "accepted: " << c.appXml;
            } catch (const NewVersionException& e) {
                EXPECT_EQ(e.getMessage(), u"File created by new version of Office [not yet supported]");
            }
        } else {
            EXPECT_NO_THROW(NewVersion check(path)) << c.appXml;
        }
    }
}

TEST_F(PackageNewVersionTest, PackagesWithoutOrWithBrokenProperties) {
    EXPECT_NO_THROW(NewVersion check(package(nullptr)));
    AppProperties properties(package(nullptr));
    EXPECT_FALSE(properties.hasAppPart());

    // The elements are left open, so parsing fails. That error must reach the caller and not be
    // taken for a missing version.
    std::string broken = "<Properties><AppVersion>17";
    EXPECT_THROW(NewVersion check(package(&broken)), qvXMLException);

    trmtest::writeFile(dir / "notzip.pptx", "plain text");
    EXPECT_THROW(NewVersion check((dir / "notzip.pptx").u16string()), ZipFileNotFoundException);
    // For an absent file only the base class Exception is asked for, unlike the more exact class
    // expected for a file that is no zip.
    EXPECT_THROW(NewVersion check((dir / "absent.pptx").u16string()), Exception);
}

// Uses a version that is refused, so the bytes are compared after the check has read the package
// and left through its exception.
TEST_F(PackageNewVersionTest, ThePackageIsNeverWritten) {
    std::string appXml = version("17.0");
    std::u16string path = package(&appXml);
    std::string before = trmtest::readFile(fs::path(path));
    EXPECT_THROW(NewVersion check(path), NewVersionException);
    EXPECT_EQ(trmtest::readFile(fs::path(path)), before);  // the package is never written
}

} // namespace
