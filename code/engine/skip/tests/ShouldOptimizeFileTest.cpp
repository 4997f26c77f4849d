/*
 * Checks the skip decision and the two settings views behind it. The fixture writes real tags into
 * files in a temporary directory and then asks shouldOptimize about them, while the size, the
 * selection and the current settings are supplied by the test. Expected answers are the numbers of
 * IShouldOptimizeFile::Result: 0 optimise, 1 too small, 2 already optimised, 3 type not selected.
 * The last two tests need no files: one calls compareOfficeTagSettings directly, the other
 * compares the views with the profile they read.
 */
#include <gtest/gtest.h>

#include <optional>

#include "../../tags/tests/TagTestSupport.h"
#include "PdfBuilder.h"
#include "engine/skip/OfficeTagSettingsImpl.h"
#include "engine/skip/PDFTagSettingsImpl.h"
#include "engine/skip/ShouldOptimizeFileExImpl.h"
#include "engine/tags/FileTagOLE.h"
#include "engine/tags/FileTagOOXML.h"
#include "engine/xml/XMLPlatform.h"
#include "platform/olestorage/Storage.h"
#include "qvpdf/qvpdftag/qvpdftag.h"
#include "settings/object/IOptimizeSubSettings.h"
#include "settings/profiles/TRMUserSettingsProfile.h"

using namespace tagtest;
using T = DetectFileType;

namespace {

// Every type is on, re-optimising is off and the minimum is 10 KB, so a test sets just the fields
// it is about.
struct Selection : IOptimizeSubSettings {
    bool ppt = true, word = true, excel = true, jpeg = true, pdf = true, png = true, tiff = true, zip = true;
    bool reoptimize = false;
    unsigned minimumKB = 10;

    bool getOptimizePowerPoint() const override { return ppt; }
    bool getOptimizeWord() const override { return word; }
    bool getOptimizeExcel() const override { return excel; }
    bool getOptimizeJPEG() const override { return jpeg; }
    bool getOptimizePDF() const override { return pdf; }
    bool getOptimizePNG() const override { return png; }
    bool getOptimizeTIFF() const override { return tiff; }
    bool getOptimizeZip() const override { return zip; }
    bool getReoptimizeOptimizedFiles() const override { return reoptimize; }
    unsigned int getOptimizeMinimumSize() const override { return minimumKB; }
    // The skip decision does not read this value.
    bool getOriginalDatetime() const override { return true; }
};

// OfficeTagSettingsImpl keeps a reference to this object, so a test can change value later and see
// the new answer.
struct Flatten : IFlattenEO {
    bool value = true;
    void setFlattenEmbeddedObjects(bool flatten) override { value = flatten; }
    bool getFlattenEmbeddedObjects() const override { return value; }
};

// Current settings as plain fields; the defaults equal kStored.
struct Current : IOfficeTagSettings {
    bool deleteCropped = true, jpegConversion = true, resizing = true, flatten = true;
    // The resolution is a field of its own here, not the larger screen side divided by 8 as in
    // OfficeTagSettingsImpl, so a test can vary it alone.
    int dpi = 160, quality = 7, height = 800, width = 1280;

    bool deleteCroppedAreas(T::Type) const override { return deleteCropped; }
    bool allowJPEGConversion(T::Type) const override { return jpegConversion; }
    bool allowResizing(T::Type) const override { return resizing; }
    bool flattenEmbeddedObjects(T::Type) const override { return flatten; }
    int documentDotsPerInch(T::Type) const override { return dpi; }
    int jpegQualityLevel(T::Type) const override { return quality; }
    int screenHeight(T::Type) const override { return height; }
    int screenWidth(T::Type) const override { return width; }
};

// After the four flags come quality, screen width, screen height and resolution. The 160 agrees
// with the width: 1280 / 8.
const IFileTag::SettingsInfo kStored{true, true, true, true, 7, 1280, 800, 160};
// The size is an argument of shouldOptimize and is not checked against the disk, so the tests can
// claim 500000 bytes for a file of another length.
constexpr std::int64_t kRecordedSize = 500000;

// GoogleTest builds a new fixture for each test, so changes to selection and current do not carry
// over from one test to the next.
class SkipDecisionTest : public ::testing::Test {
protected:
    trmtest::TempDir dir;
    Selection selection;
    Current current;
    ShouldOptimizeFileExImpl decision;

    // A compound file tagged with what is given.
    std::u16string taggedOLE(IFileTag::VersionInfo version, std::optional<IFileTag::SettingsInfo> settings = kStored,
                             std::optional<std::int64_t> size = kRecordedSize) {
        // The name is the same on each call, so a path returned earlier refers to the file with
        // the newest tag.
        auto path = dir / "tagged.ppt";
        makeCompoundFile(path);
        FileTagOLE tag(wide(path));
        tag.setVersionInfo(version);
        // Passing nullopt leaves a record out of the tag; without a size, decideOffice reaches its
        // branch for a tag that records none.
        if (settings)
            tag.setSettingsInfo(*settings);
        if (size)
            tag.setLastOptimizedSize({*size});
        tag.write();
        return wide(path);
    }

    // The PDF settings are null here, so tests that compare them call shouldOptimize themselves.
    int ask(T::Type type, const std::u16string& path, std::int64_t size, const IOfficeTagSettings* office) {
        return decision.shouldOptimize(type, path, size, selection, nullptr, office);
    }
};

} // namespace

TEST_F(SkipDecisionTest, MinimumSizeAndTypeSelection) {
    // A path that does not exist is enough, since size and type are judged without opening the
    // file.
    const std::u16string none = u"/nonexistent/file";
    EXPECT_EQ(ask(T::JPEG, none, 10239, nullptr), 1);
    EXPECT_EQ(ask(T::JPEG, none, 10240, nullptr), 0);
    // Division rounds towards zero, so -1 / 1024 is 0, which is still below the minimum of 10.
    EXPECT_EQ(ask(T::JPEG, none, -1, nullptr), 1);
    selection.minimumKB = 0;
    // With a minimum of 0 even an empty file passes, because 0 is not less than 0.
    EXPECT_EQ(ask(T::JPEG, none, 0, nullptr), 0);

    struct Case {
        T::Type type;
        // A pointer to member ties each type to its switch; the three Office switches cover two
        // types each.
        bool Selection::*flag;
    } cases[] = {
        {T::PowerPoint97, &Selection::ppt}, {T::PowerPointOpenXML, &Selection::ppt}, {T::Word97, &Selection::word},
        {T::WordOpenXML, &Selection::word}, {T::Excel97, &Selection::excel},        {T::ExcelOpenXML, &Selection::excel},
        {T::JPEG, &Selection::jpeg},        {T::Zip, &Selection::zip},              {T::PDF, &Selection::pdf},
        {T::PNG, &Selection::png},          {T::TIFF, &Selection::tiff},
    };
    for (const Case& c : cases) {
        Selection only;
        only.ppt = only.word = only.excel = only.jpeg = only.pdf = only.png = only.tiff = only.zip = false;
        only.*c.flag = true;
        selection = only;
        // 20000 / 1024 = 19 passes the minimum, so any answer other than 3 shows that this one
        // switch let the type through.
        EXPECT_NE(ask(c.type, none, 20000, nullptr), 3) << c.type;
        selection.*c.flag = false;
        EXPECT_EQ(ask(c.type, none, 20000, nullptr), 3) << c.type;
    }
    // With every switch on again, a 3 for the types below comes from their having no switch at
    // all.
    selection = Selection{};
    for (T::Type type : {T::Unknown, T::EncryptedOffice, T::SignedOpenXML})
        EXPECT_EQ(ask(type, none, 20000, nullptr), 3) << type;
    // Files that the optimisers check themselves.
    for (T::Type type : {T::JPEG, T::Zip, T::PNG, T::TIFF})
        EXPECT_EQ(ask(type, none, 20000, nullptr), 0) << type;
}

TEST_F(SkipDecisionTest, OfficeTagVersionSettingsAndSize) {
    auto untagged = dir / "plain.ppt";
    makeCompoundFile(untagged);
    EXPECT_EQ(ask(T::PowerPoint97, wide(untagged), kRecordedSize, &current), 0);

    // Version 9.1 is past 4.2, so both the settings and the size of this tag count.
    std::u16string tagged = taggedOLE({9, 1, 4, false});
    EXPECT_EQ(ask(T::PowerPoint97, tagged, kRecordedSize + 1000, &current), 2);
    // The tolerance works in both directions: 65535 bytes less still matches, and 65536 more on
    // the next line is the first difference that does not.
    EXPECT_EQ(ask(T::PowerPoint97, tagged, kRecordedSize - 65535, &current), 2);
    EXPECT_EQ(ask(T::PowerPoint97, tagged, kRecordedSize + 65536, &current), 0);
    EXPECT_EQ(ask(T::PowerPoint97, tagged, kRecordedSize + 70000, &current), 0);
    // Without current settings the stored ones are not compared, and the matching size settles it.
    EXPECT_EQ(ask(T::PowerPoint97, tagged, kRecordedSize, nullptr), 2);
    // Quality 6 is below the stored 7, which outweighs a size that matches exactly.
    current.quality = 6;
    EXPECT_EQ(ask(T::PowerPoint97, tagged, kRecordedSize, &current), 0);

    // Settings count only from version 4.2 on.
    EXPECT_EQ(ask(T::PowerPoint97, taggedOLE({4, 1, 0, false}), kRecordedSize, &current), 2);
    // The current quality is still 6 against a stored 7. The 4.1 tag above hides that difference
    // and its size decides; the 4.2 tag reveals it.
    EXPECT_EQ(ask(T::PowerPoint97, taggedOLE({4, 2, 0, false}), kRecordedSize, &current), 0);
    // A tag with a version and nothing else.
    EXPECT_EQ(ask(T::PowerPoint97, taggedOLE({9, 1, 4, false}, std::nullopt, std::nullopt), 1 << 30, &current), 2);

    // Re-optimising wins over the tag, not over size and type.
    current = Current{};
    selection.reoptimize = true;
    // The path now names the file from the last taggedOLE call, which has a version and nothing
    // else. Its tag would give 2, so the 0 comes from re-optimising.
    EXPECT_EQ(ask(T::PowerPoint97, tagged, kRecordedSize, &current), 0);
    // 100 / 1024 = 0 is below 10, and the size is checked before the re-optimise switch.
    EXPECT_EQ(ask(T::PowerPoint97, tagged, 100, &current), 1);
    selection.ppt = false;
    EXPECT_EQ(ask(T::PowerPoint97, tagged, kRecordedSize, &current), 3);
}

TEST_F(SkipDecisionTest, ResolutionForDocumentsScreenSizeForPresentations) {
    IFileTag::SettingsInfo stored = kStored;
    stored.documentDotsPerInch = 120;
    // The type is passed in separately from the file, so this one tagged file can be judged both
    // as a Word document and as a presentation.
    std::u16string doc = taggedOLE({9, 1, 4, false}, stored);
    // 96 is below the stored 120 and counts for Word; the presentation looks at its screen size,
    // which is unchanged.
    current.dpi = 96;
    EXPECT_EQ(ask(T::Word97, doc, kRecordedSize, &current), 0);
    EXPECT_EQ(ask(T::PowerPoint97, doc, kRecordedSize, &current), 2);
    // 160 is above the stored 120, so the current settings are no longer stronger for Word.
    current.dpi = 160;
    EXPECT_EQ(ask(T::Word97, doc, kRecordedSize, &current), 2);
    // A width of 1024 against a stored 1280 now matters to the presentation and not to the
    // document.
    current.width = 1024;
    EXPECT_EQ(ask(T::Word97, doc, kRecordedSize, &current), 2);
    EXPECT_EQ(ask(T::PowerPoint97, doc, kRecordedSize, &current), 0);
}

TEST_F(SkipDecisionTest, WordOpenXMLIgnoresCroppingAndFlattening) {
    XMLPlatformUse xml;
    auto package = dir / "a.docx";
    makePackage(package, minimalPackage());
    IFileTag::SettingsInfo stored = kStored;
    // The tag says no for cropping and flattening while current says yes, a difference that would
    // normally call for another run.
    stored.deleteCroppedAreas = false;
    stored.flattenEmbeddedObjects = false;
    {
        // The inner block ends the tag object's life before ask opens the same package.
        FileTagOOXML tag(wide(package));
        tag.setVersionInfo({9, 1, 4, false});
        tag.setSettingsInfo(stored);
        tag.setLastOptimizedSize({kRecordedSize});
        tag.write();
    }
    EXPECT_EQ(ask(T::WordOpenXML, wide(package), kRecordedSize, &current), 2);
    // The package is the same one; the adapter is chosen by the type passed in and the class of
    // the tag object, not by the document inside.
    EXPECT_EQ(ask(T::ExcelOpenXML, wide(package), kRecordedSize, &current), 2);
    // Presentations do not get the adapter, so the cropping difference counts.
    EXPECT_EQ(ask(T::PowerPointOpenXML, wide(package), kRecordedSize, &current), 0);
    // The adapter passes quality through unchanged, so 5 against a stored 7 still calls for
    // another run.
    current.quality = 5;
    EXPECT_EQ(ask(T::WordOpenXML, wide(package), kRecordedSize, &current), 0);

    // The same tag in a 97-2003 document is compared as it is.
    current = Current{};
    EXPECT_EQ(ask(T::Word97, taggedOLE({9, 1, 4, false}, stored), kRecordedSize, &current), 0);
}

TEST_F(SkipDecisionTest, UnreadableTagsMeanOptimise) {
    auto garbage = dir / "garbage.doc";
    // The content has neither a compound file signature nor a zip header, so there is no tag to
    // find in it.
    trmtest::writeFile(garbage, std::string(20000, 'g'));
    EXPECT_EQ(ask(T::Word97, wide(garbage), 20000, &current), 0);
    EXPECT_EQ(ask(T::Word97, u"/nonexistent/file.doc", 20000, &current), 0);

    // A damaged compound file: signature, then nothing sensible.
    trmtest::writeFile(garbage, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(4000, '\x01'));
    // The file has 4008 bytes, which would be too small at 4008 / 1024 = 3; the claimed 20000 gets
    // it past the minimum and on to the tag.
    EXPECT_EQ(ask(T::Word97, wide(garbage), 20000, &current), 0);
}

TEST_F(SkipDecisionTest, ATaggedOriginalHeldOpenElsewhereIsRecognised) {
    std::u16string tagged = taggedOLE({9, 1, 4, false});
    // With read permission alone, the tag has to be readable without asking for write access.
    std::filesystem::permissions(dir / "tagged.ppt", std::filesystem::perms::owner_read);
    olestorage::StoragePtr holder;
    // The holder stays open until the test ends, so the decision reads the tag while another
    // handle denies writing.
    ASSERT_EQ(olestorage::openStorage(tagged, olestorage::STGM_READ | olestorage::STGM_SHARE_DENY_WRITE, holder),
              olestorage::S_OK);
    // A failure to open the file would end in the catch block of decideOffice and give 0, so a 2
    // proves that the tag was read.
    EXPECT_EQ(ask(T::PowerPoint97, tagged, kRecordedSize, &current), 2);
}

TEST_F(SkipDecisionTest, PDFTagThroughTheTagLibrary) {
    trmtest::PdfBuilder builder;
    builder.addPage("<< >>", "0 0 m 72 72 l S");
    const auto file = dir / "a.pdf";
    trmtest::writeFile(file, builder.build());
    // Lets the generated PDF pass the size check however short it is.
    selection.minimumKB = 0;
    auto profile = std::make_shared<TRMUserSettingsProfile>(); // PDF defaults: quality 7, 1280x800, resizing on
    PDFTagSettingsImpl fromProfile(profile);
    auto askPDF = [&](const IPDFTagSettings* pdf, std::int64_t delta = 0) {
        // The size is taken from the disk on each call because writing a tag can change the length
        // of the file; delta then moves it away from the true size.
        const auto size = static_cast<std::int64_t>(std::filesystem::file_size(file));
        return decision.shouldOptimize(T::PDF, wide(file), size + delta, selection, pdf, nullptr);
    };
    EXPECT_EQ(askPDF(&fromProfile), 0) << "untagged";

    // The profile always allows JPEG conversion; this tag does not.
    const PDFSettingsInfo tagSettings{7, 160, false, true, true};
    ASSERT_TRUE(QVPDFTagWrite(wide(file).c_str(), tagSettings, false));
    // Size and the other settings agree, so the JPEG conversion flag alone brings about this 0.
    EXPECT_EQ(askPDF(&fromProfile), 0);
    EXPECT_EQ(askPDF(nullptr), 2);
    // Matching at 65535 and failing at 65536 can both hold only if the recorded size is exactly
    // the length of the tagged file.
    EXPECT_EQ(askPDF(nullptr, 65535), 2);
    EXPECT_EQ(askPDF(nullptr, 65536), 0);

    struct Change {
        const char* what;
        void (*apply)(PDFSettingsInfo&);
        int expected;
    } changes[] = {
        {"same as the profile", [](PDFSettingsInfo&) {}, 2},
        {"tag without resizing", [](PDFSettingsInfo& s) { s.allowResizing = false; }, 0},
        {"tag kept private data", [](PDFSettingsInfo& s) { s.deletePrivateAppData = false; }, 0},
        {"tag quality higher", [](PDFSettingsInfo& s) { s.jpegQuality = 8; }, 0},
        {"tag quality lower", [](PDFSettingsInfo& s) { s.jpegQuality = 6; }, 2},
        {"tag resolution higher", [](PDFSettingsInfo& s) { s.targetPpi = 161; }, 0},
        {"tag resolution lower", [](PDFSettingsInfo& s) { s.targetPpi = 96; }, 2},
    };
    for (const Change& c : changes) {
        PDFSettingsInfo changed = tagSettings;
        // Makes the tag equal to the profile: quality 7, 1280 / 8 = 160 pixels per inch and all
        // flags on. Otherwise the conversion flag would turn every row into a 0.
        changed.allowJPEGConversion = true;
        c.apply(changed);
        ASSERT_TRUE(QVPDFTagWrite(wide(file).c_str(), changed, false)) << c.what;
        // Only a stored value above the current one counts: quality 8 or resolution 161 gives 0,
        // while 6 or 96 was already stronger than the profile and gives 2.
        EXPECT_EQ(askPDF(&fromProfile), c.expected) << c.what;
    }

    // The minimum is still 0, so this short text reaches the tag reader instead of being too
    // small.
    trmtest::writeFile(file, "%PDF-1.4 damaged beyond repair");
    EXPECT_EQ(askPDF(nullptr), 0) << "a file whose tag cannot be read is optimised";
}

TEST(CompareOfficeTagSettings, EachStrongerSettingCounts) {
    struct Case {
        const char* what;
        void (*apply)(Current&);
        T::Type type;
        bool expected;
    } cases[] = {
        {"equal", [](Current&) {}, T::Word97, false},
        {"delete cropped areas now", [](Current& c) { c.deleteCropped = true; }, T::Word97, true},
        {"JPEG conversion now", [](Current& c) { c.jpegConversion = true; }, T::Word97, true},
        {"resizing now", [](Current& c) { c.resizing = true; }, T::Word97, true},
        {"flattening now", [](Current& c) { c.flatten = true; }, T::Word97, true},
        {"lower quality", [](Current& c) { c.quality = 4; }, T::Word97, true},
        {"higher quality", [](Current& c) { c.quality = 6; }, T::Word97, false},
        {"lower resolution", [](Current& c) { c.dpi = 95; }, T::Excel97, true},
        {"lower resolution, presentation", [](Current& c) { c.dpi = 95; }, T::PowerPointOpenXML, false},
        {"narrower screen", [](Current& c) { c.width = 1023; }, T::PowerPoint97, true},
        {"lower screen", [](Current& c) { c.height = 767; }, T::PowerPointOpenXML, true},
        {"narrower screen, document", [](Current& c) { c.width = 1023; }, T::WordOpenXML, false},
    };
    // Stored: conversion, resizing, cropping and flattening off, quality 5, 1024x768, 96 dpi.
    const IFileTag::SettingsInfo stored{false, false, false, false, 5, 1024, 768, 96};
    for (const Case& c : cases) {
        Current current;
        // The defaults of Current have all flags on, which against a stored tag with all flags off
        // would make every row true. Starting equal to the stored settings leaves each row with
        // its own change as the only difference.
        current.deleteCropped = current.jpegConversion = current.resizing = current.flatten = false;
        current.quality = 5;
        current.width = 1024;
        current.height = 768;
        current.dpi = 96;
        c.apply(current);
        EXPECT_EQ(compareOfficeTagSettings(stored, c.type, &current), c.expected) << c.what;
    }
    EXPECT_FALSE(compareOfficeTagSettings(stored, T::Word97, nullptr));
}

TEST(TagSettingsViews, ProfileRecordsByTypeDefaultsOtherwise) {
    auto profile = std::make_shared<TRMUserSettingsProfile>();
    // The records differ from one another, so a view that picks the wrong family is noticed. The
    // Word record is taller than wide, so its resolution must come from the height: 1600 / 8 =
    // 200.
    ImageSettings ppt{3, 1024, 768, false, true}, word{4, 800, 1600, true, false}, excel{5, 640, 480, true, true},
        jpeg{6, 2000, 1000, false, false}, pdf{8, 1920, 1080, false, true};
    profile->setPPTImageSettings(ppt);
    profile->setWordImageSettings(word);
    profile->setExcelImageSettings(excel);
    profile->setJPEGImageSettings(jpeg);
    profile->setPDFImageSettings(pdf);
    // The first field is deleteCroppedAreas; Word alone has it on.
    profile->setPPTOfficeSettings({false, true, true});
    profile->setWordOfficeSettings({true, false, false});
    profile->setExcelOfficeSettings({false, false, false});
    profile->setPDFDeletePrivateAppData(false);
    Flatten flatten;
    flatten.value = false;
    OfficeTagSettingsImpl office(flatten, profile);
    OfficeTagSettingsImpl defaults(flatten, nullptr);

    struct Case {
        T::Type type;
        const ImageSettings& pictures;
        bool deleteCropped;
    } cases[] = {
        {T::PowerPoint97, ppt, false}, {T::PowerPointOpenXML, ppt, false}, {T::Word97, word, true},
        {T::WordOpenXML, word, true},  {T::Excel97, excel, false},         {T::ExcelOpenXML, excel, false},
        {T::JPEG, jpeg, true},         {T::PDF, pdf, true},
    };
    // The JPEG and PDF rows expect cropped areas to be deleted because options has no case for
    // them and returns its defaults.
    for (const Case& c : cases) {
        EXPECT_EQ(office.jpegQualityLevel(c.type), c.pictures.jpegQuality) << c.type;
        EXPECT_EQ(office.screenWidth(c.type), c.pictures.screenWidth) << c.type;
        EXPECT_EQ(office.screenHeight(c.type), c.pictures.screenHeight) << c.type;
        EXPECT_EQ(office.allowResizing(c.type), c.pictures.allowResizing) << c.type;
        EXPECT_EQ(office.allowJPEGConversion(c.type), c.pictures.allowJPEGConversion) << c.type;
        EXPECT_EQ(office.documentDotsPerInch(c.type), std::max(c.pictures.screenWidth, c.pictures.screenHeight) / 8);
        EXPECT_EQ(office.deleteCroppedAreas(c.type), c.deleteCropped) << c.type;
        EXPECT_FALSE(office.flattenEmbeddedObjects(c.type)) << c.type;
    }
    // Reaches the defaults in both ways: PNG has no case in the switches although a profile is
    // present, and Word97 has a case but no profile to read.
    for (const OfficeTagSettingsImpl* view : {&office, &defaults}) {
        T::Type type = view == &office ? T::PNG : T::Word97;
        EXPECT_EQ(view->jpegQualityLevel(type), 7);
        EXPECT_EQ(view->screenWidth(type), 1280);
        EXPECT_EQ(view->screenHeight(type), 800);
        EXPECT_EQ(view->documentDotsPerInch(type), 160);
        EXPECT_TRUE(view->allowResizing(type));
        EXPECT_TRUE(view->allowJPEGConversion(type));
        EXPECT_TRUE(view->deleteCroppedAreas(type));
    }
    // Changed after the view was built, and asked for a type that is not an Office file: the
    // answer follows the referenced object and ignores the type.
    flatten.value = true;
    EXPECT_TRUE(office.flattenEmbeddedObjects(T::Zip));

    PDFTagSettingsImpl pdfView(profile);
    EXPECT_TRUE(pdfView.allowJPEGConversion());
    EXPECT_FALSE(pdfView.allowResizing());
    // The default without a profile is true, so false shows that the profile was read.
    EXPECT_FALSE(pdfView.deletePrivateAppData());
    EXPECT_EQ(pdfView.jpegQualityLevel(), 8);
    EXPECT_EQ(pdfView.pixelsPerInch(), 240);
}
