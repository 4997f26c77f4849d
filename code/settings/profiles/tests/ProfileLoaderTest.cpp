/*
 * Checks how profiles live on disk as JSON files: how names become file names, how text is parsed
 * and written, and how files are saved, listed, renamed, trashed and carried over from an older
 * folder. The format tests call the static functions parseProfile and profileText on plain
 * strings, while the fixture tests run a loader on real folders. There profilesFolder(9) is the
 * current folder and profilesFolder(8) the older one, which has to be filled before a loader is
 * constructed, because the constructor does the migration. Errors are produced by injecting a
 * fault right before the call that should meet it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include <sys/stat.h>

#include "FifoWatchdog.h"
#include "UserFolders.h"
#include "engine/errors/Exception.h"
#include "platform/os/FaultInjection.h"
#include "platform/os/Text.h"
#include "settings/profiles/ProfileNameEscaping.h"
#include "settings/profiles/TRMDefaultProfile.h"
#include "settings/profiles/TRMProfileLoaderJSON.h"

namespace fs = std::filesystem;

namespace {

// Puts names in a fixed order, so that the tests do not depend on the order in which the folder is
// read.
std::vector<std::u16string> sorted(std::vector<std::u16string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// A profile file with one family array; the rest of the file is absent.
std::string fileWith(const std::string& family, const std::string& elements) {
    // The elements are raw JSON, one object for each setting. PDF with {"JPEGQuality": 0} gives
    // {"VerMajor": 2, "VerMinor": 0, "PDF": [{"JPEGQuality": 0}]}.
    return "{\"VerMajor\": 2, \"VerMinor\": 0, \"" + family + "\": [" + elements + "]}";
}

// Version 3.7 differs from the 2.0 of a fresh profile, so a lost version shows. Sizes and
// qualities must stay among those the reader accepts; otherwise it would replace them and the
// round-trip tests would fail.
std::shared_ptr<TRMUserSettingsProfile> unusualProfile() {
    auto p = std::make_shared<TRMUserSettingsProfile>();
    p->setVerMajor(3);
    p->setVerMinor(7);
    p->setPDFImageSettings({2, 1920, 1080, false, true});
    p->setPDFDeletePrivateAppData(false);
    p->setPPTImageSettings({9, 320, 240, true, false});
    p->setPPTOfficeSettings({false, true, false});
    p->setPPTOptimizeImagesOnSlideMasters(false);
    p->setWordOfficeSettings({true, false, true});
    p->setExcelImageSettings({1, 3840, 2160, false, false});
    p->setJPEGImageSettings({4, 640, 480, true, false});
    p->setJPEGRemoveEXIF(true);
    return p;
}

} // namespace

class ProfileLoaderTest : public UserFoldersTest {
protected:
    // Faults are cleared before the base class cleans up, so that one no call has met cannot
    // disturb the cleanup or a later test.
    void TearDown() override {
        os::clearFaults();
        UserFoldersTest::TearDown();
    }
    // Expects the name already escaped and in UTF-8, so a test states the exact file name instead
    // of relying on the function it checks.
    fs::path fileOf(const std::string& escapedName) const { return profilesFolder(9) / (escapedName + ".qvprofile"); }
};

// An escape is the mark U+263A followed by the character's code in hexadecimal: the slash has code
// 2f. Since the mark itself stays as it is, escaping cannot be undone for a name that already
// holds the mark and two hexadecimal digits.
TEST(ProfileNameEscaping, NineCharactersAreEscapedWithTwoLowerCaseDigits) {
    EXPECT_EQ(escapeProfileName(u"a/b"), u"a\u263A2fb");
    EXPECT_EQ(escapeProfileName(u"<>:\"/\\|?*"), u"\u263A3c\u263A3e\u263A3a\u263A22\u263A2f\u263A5c\u263A7c\u263A3f\u263A2a");
    EXPECT_EQ(escapeProfileName(u"x\u263A41 \u00e9"), u"x\u263A41 \u00e9");  // the mark itself is not escaped
    EXPECT_EQ(unescapeProfileName(u"\u263A3C\u263A3e"), u"<>");                // either case of digit
    EXPECT_EQ(unescapeProfileName(u"a\u263A4"), u"a\u263A4");                  // too short
    EXPECT_EQ(unescapeProfileName(u"a\u263Ag1"), u"a\u263Ag1");                // not hexadecimal
    // The first mark is not followed by two digits and is kept; reading goes on at the next
    // character, where mark and 41 give A.
    EXPECT_EQ(unescapeProfileName(u"\u263A\u263A41"), u"\u263AA");
    EXPECT_EQ(hexDigitValue(u'F'), 15);
    EXPECT_EQ(hexDigitValue(u'g'), -1);
}

TEST_F(ProfileLoaderTest, ConstructionMakesTheFolder) {
    TRMProfileLoaderJSON loader;
    EXPECT_TRUE(fs::is_directory(profilesFolder(9)));
    EXPECT_TRUE(loader.enumerate().empty());
    EXPECT_FALSE(loader.isFolderUnavailable());
}

TEST_F(ProfileLoaderTest, EscapedNamesRoundTripThroughTheFolder) {
    TRMProfileLoaderJSON loader;
    loader.save(u"a/b", std::make_shared<TRMUserSettingsProfile>());
    // The literal is split because a hexadecimal escape takes in all digits that follow: in one
    // piece, 2fb would become part of the last byte.
    EXPECT_TRUE(fs::exists(fileOf("a\xE2\x98\xBA" "2fb")));
    // A name holding the mark and two digits is stored as is and comes back changed.
    loader.save(u"x\u263A41", std::make_shared<TRMUserSettingsProfile>());
    EXPECT_TRUE(fs::exists(fileOf("x\xE2\x98\xBA" "41")));
    EXPECT_EQ(sorted(loader.enumerate()), (std::vector<std::u16string>{u"a/b", u"xA"}));
    EXPECT_TRUE(loader.exists(u"a/b"));
    // The name xA has nothing to escape, so the loader looks for xA.qvprofile, while the file on
    // disk still has the mark and 41 in its name.
    EXPECT_FALSE(loader.exists(u"xA"));
}

// An entry counts if it ends in qvprofile in lower case and has at least ten characters, and the
// last ten are cut off to give the name. Xqvprofile has exactly ten and leaves the empty name;
// qvprofile has nine and is skipped. Upper.QVPROFILE fails on its case.
TEST_F(ProfileLoaderTest, ListingTakesEveryEntryEndingInTheExtension) {
    TRMProfileLoaderJSON loader;
    const fs::path folder = profilesFolder(9);
    trmtest::writeFile(folder / "Upper.QVPROFILE", "{}");
    trmtest::writeFile(folder / "Xqvprofile", "{}");       // no dot: the empty name
    trmtest::writeFile(folder / "qvprofile", "{}");        // too short to hold a name
    trmtest::writeFile(folder / "other.json", "{}");
    fs::create_directory(folder / "P.qvprofile");          // a folder counts too
    trmtest::writeFile(folder / "Real.qvprofile", "{}");
    EXPECT_EQ(sorted(loader.enumerate()), (std::vector<std::u16string>{u"", u"P", u"Real"}));
}

// Once a listing finds the folder gone, this loader stays unavailable even when the folder and a
// profile are back. Only a newly constructed loader sees them.
TEST_F(ProfileLoaderTest, MissingFolderMakesTheLoaderUnavailableForGood) {
    TRMProfileLoaderJSON loader;
    // Has to come after the construction, which would create the folder again.
    fs::remove_all(profilesFolder(9));
    EXPECT_TRUE(loader.enumerate().empty());
    EXPECT_TRUE(loader.isFolderUnavailable());
    fs::create_directories(profilesFolder(9));
    trmtest::writeFile(fileOf("Late"), "{}");
    EXPECT_TRUE(loader.enumerate().empty());
    EXPECT_TRUE(loader.isFolderUnavailable());
    EXPECT_TRUE(TRMProfileLoaderJSON().enumerate() == std::vector<std::u16string>{u"Late"});
}

// Each case parses one text and tests the outcome by a predicate. Bad values are treated by kind:
// integers of the wrong type are passed over, so the value before them stays, while a flag that is
// present but not true reads as false.
TEST(ProfileFileFormat, ReadingRules) {
    struct Case {
        const char* what;
        std::string text;
        std::function<bool(const TRMUserSettingsProfile&)> holds;
    };
    // Qualities are brought into 1 to 9. A size is checked as a pair: a width of 1920 with the
    // default height of 800 is not allowed, so both fall back to 1280x800. Repeated settings in a
    // family go by the last element, repeated families by the first. 4294967299 is beyond 32 bits,
    // so the 3 read earlier remains.
    const Case cases[] = {
        {"quality 0 reads as 1", fileWith("PDF", "{\"JPEGQuality\": 0}"),
         [](auto& p) { return p.getPDFImageSettings().jpegQuality == 1; }},
        {"quality 12 reads as 9", fileWith("Word", "{\"JPEGQuality\": 12}"),
         [](auto& p) { return p.getWordImageSettings().jpegQuality == 9; }},
        {"width alone gives the built-in size", fileWith("PPT", "{\"ScreenWidth\": 1920}"),
         [](auto& p) { return p.getPPTImageSettings().screenWidth == 1280 && p.getPPTImageSettings().screenHeight == 800; }},
        {"an allowed pair stays", fileWith("PPT", "{\"ScreenWidth\": 1920}, {\"ScreenHeight\": 1080}"),
         [](auto& p) { return p.getPPTImageSettings().screenWidth == 1920 && p.getPPTImageSettings().screenHeight == 1080; }},
        {"the last element wins", fileWith("Excel", "{\"JPEGQuality\": 3}, {\"JPEGQuality\": 5}"),
         [](auto& p) { return p.getExcelImageSettings().jpegQuality == 5; }},
        {"the first root member wins", "{\"PDF\": [{\"JPEGQuality\": 3}], \"PDF\": [{\"JPEGQuality\": 5}]}",
         [](auto& p) { return p.getPDFImageSettings().jpegQuality == 3; }},
        {"only true is true", fileWith("JPEG", "{\"AllowResizing\": 1}, {\"RemoveEXIF\": \"true\"}, {\"AllowJPEGConversion\": null}"),
         [](auto& p) { return !p.getJPEGImageSettings().allowResizing && !p.getJPEGRemoveEXIF() && !p.getJPEGImageSettings().allowJPEGConversion; }},
        {"missing VerMajor reads as 0", "{\"VerMinor\": 4}",
         [](auto& p) { return p.getVerMajor() == 0 && p.getVerMinor() == 4; }},
        {"keys match exactly", fileWith("PDF", "{\"jpegquality\": 2}, {\"JPEGQuality \": 2}"),
         [](auto& p) { return p.getPDFImageSettings().jpegQuality == 7; }},
        {"only the first member of an element counts", fileWith("PDF", "{\"Other\": 1, \"JPEGQuality\": 2}"),
         [](auto& p) { return p.getPDFImageSettings().jpegQuality == 7; }},
        {"elements that are not objects are skipped", fileWith("Word", "3, [], {}, {\"DeleteCroppedAreas\": false}"),
         [](auto& p) { return !p.getWordOfficeSettings().deleteCroppedAreas && p.getWordOfficeSettings().allowQuantization; }},
        {"a family that is not an array is absent", "{\"VerMajor\": 2, \"PDF\": {\"JPEGQuality\": 2}}",
         [](auto& p) { return p.getPDFImageSettings().jpegQuality == 7 && p.getVerMajor() == 2; }},
        {"integers that are not 32-bit integers are passed over",
         fileWith("PDF", "{\"JPEGQuality\": 3}, {\"JPEGQuality\": 4.0}, {\"JPEGQuality\": \"5\"}, {\"JPEGQuality\": 4294967299}"),
         [](auto& p) { return p.getPDFImageSettings().jpegQuality == 3; }},
        {"family flags keep their defaults", "{}",
         [](auto& p) { return p.getPDFDeletePrivateAppData() && p.getPDFSubsetEmbeddedFonts() &&
                              p.getPPTOptimizeImagesOnSlideMasters() && !p.getJPEGRemoveEXIF() &&
                              !p.getJPEGImageSettings().allowResizing; }},
    };
    // The parsed profile is a temporary that lives until the end of the whole expression, so the
    // reference passed to the predicate is valid while it runs.
    for (const auto& c : cases)
        EXPECT_TRUE(c.holds(*TRMProfileLoaderJSON::parseProfile(c.text))) << c.what;
}

// A text is taken whole or not at all: a valid object followed by a stray x loses even its version
// 2. Version 0.0 tells such a result from a fresh profile, which has 2.0.
TEST(ProfileFileFormat, TextThatIsNotAnObjectGivesTheDefaultsAtVersionZero) {
    // The last text is about depth: a reader that calls itself for each of the 100000 open
    // brackets could run out of stack.
    const std::vector<std::string> texts{"", "{", "[1, 2]", "\"PDF\"", "{\"VerMajor\": 2} x",
                                         "{\"PDF\": [{\"JPEGQuality\": 3}]", std::string(100000, '[')};
    for (const auto& text : texts) {
        auto p = TRMProfileLoaderJSON::parseProfile(text);
        // The message shows 30 characters at most, as the longest text has 100000.
        EXPECT_EQ(p->getVerMajor(), 0) << text.substr(0, 30);
        EXPECT_EQ(p->getVerMinor(), 0);
        EXPECT_TRUE(p->equals(TRMDefaultProfile()));
    }
}

// Pins the written text: four spaces for each level and one object for each setting, which suits
// the reader, as it looks only at the first member of an element.
TEST(ProfileFileFormat, WrittenLayout) {
    const std::string text = TRMProfileLoaderJSON::profileText(TRMUserSettingsProfile());
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix.
    EXPECT_EQ(text.rfind("{\n    \"VerMajor\": 2,\n    \"VerMinor\": 0,\n    \"PDF\": [\n        {\n            \"JPEGQuality\": 7\n        },\n", 0), 0u)
        << text;
    // Settings special to a family come last in its array, after the ones families share.
    EXPECT_NE(text.find("        {\n            \"SubsetEmbeddedFonts\": true\n        }\n    ],\n    \"Word\": [\n"), std::string::npos);
    EXPECT_NE(text.find("\"AllowQuantization\": true\n        },\n        {\n            \"OptimizeImagesOnSlideMasters\": true\n        }\n    ],\n    \"Excel\""),
              std::string::npos);
    const std::string end = "\n            \"RemoveEXIF\": false\n        }\n    ]\n}";  // no line break after "}"
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
}

// Reading back with the same class could hide an error made alike in writer and reader, so
// Python's json module reads the file as well.
TEST_F(ProfileLoaderTest, SavedProfileReadsBackIdenticallyAlsoForAnIndependentReader) {
    TRMProfileLoaderJSON loader;
    const auto written = unusualProfile();
    loader.save(u"Print", written);
    auto read = loader.load(u"Print");
    EXPECT_TRUE(read->equals(*written));
    // The version is checked on its own, next to the comparison of the settings.
    EXPECT_EQ(read->getVerMajor(), 3);
    EXPECT_EQ(read->getVerMinor(), 7);

    // The hook leaves each object as a list of key and value pairs, which keeps their order
    // visible and would show repeated keys. For a family element, e[0][0] is thus the key of its
    // first member.
    const auto result = trmtest::run({trmtest::python(), "-c",
        "import json,sys\n"
        "d=json.load(open(sys.argv[1]),object_pairs_hook=lambda kv: kv)\n"
        "print(','.join(k for k,_ in d))\n"
        "fam=dict(d)\n"
        "print(','.join(list(e[0][0] for e in fam['PPT'])))\n"
        "print(dict(e[0] for e in fam['PDF'])['ScreenHeight'])\n",
        fileOf("Print").string()});
    EXPECT_EQ(result.output,
              "VerMajor,VerMinor,PDF,Word,PPT,Excel,JPEG\n"
              "JPEGQuality,ScreenWidth,ScreenHeight,AllowResizing,AllowJPEGConversion,DeleteCroppedAreas,"
              "FlattenEmbeddedObjects,AllowQuantization,OptimizeImagesOnSlideMasters\n"
              "1080\n");
}

// The second save carries other settings than the first, so a file that was overwritten even
// partly would differ from the text read before.
TEST_F(ProfileLoaderTest, FailedSaveLeavesTheStoredProfileAndNoTemporaryFile) {
    TRMProfileLoaderJSON loader;
    loader.save(u"Print", unusualProfile());
    const std::string before = trmtest::readFile(fileOf("Print"));
    os::injectFault(os::FaultPoint::Write, ENOSPC);
    EXPECT_THROW(loader.save(u"Print", std::make_shared<TRMUserSettingsProfile>()), FileCreateException);
    EXPECT_EQ(trmtest::readFile(fileOf("Print")), before);
    // Counts the entries in the folder: just Print.qvprofile may be there.
    EXPECT_EQ(std::distance(fs::directory_iterator(profilesFolder(9)), fs::directory_iterator()), 1);
}

// Loading reports trouble through version 0.0 and default settings, not by an exception. A refused
// open, a missing file and a FIFO end the same way.
TEST_F(ProfileLoaderTest, UnreadableFileGivesTheDefaultsAtVersionZero) {
    TRMProfileLoaderJSON loader;
    loader.save(u"Print", unusualProfile());
    os::injectFault(os::FaultPoint::OpenFile, EACCES);
    auto p = loader.load(u"Print");
    EXPECT_EQ(p->getVerMajor(), 0);
    EXPECT_TRUE(p->equals(TRMDefaultProfile()));
    EXPECT_EQ(loader.load(u"Missing")->getVerMajor(), 0);

    // A FIFO in the folder is no profile to wait for.
    ASSERT_EQ(::mkfifo(fileOf("Pipe").c_str(), 0644), 0);
    // Opening a FIFO for reading normally blocks until a writer appears, so the watchdog must be
    // in place before the load; if it fired, the load was waiting.
    trmtest::FifoWatchdog watchdog(fileOf("Pipe"), std::chrono::seconds(20));
    EXPECT_EQ(loader.load(u"Pipe")->getVerMajor(), 0);
    EXPECT_FALSE(watchdog.fired()) << "loading waited on the FIFO";
}

TEST_F(ProfileLoaderTest, NamesThatCannotBeFileNamesAreRefused) {
    TRMProfileLoaderJSON loader;
    loader.save(u"ok", std::make_shared<TRMUserSettingsProfile>());
    // The explicit length of 3 keeps the zero character inside the string. The second name holds
    // half of a surrogate pair, which has no valid UTF-8 form; its literal is split because b is a
    // hexadecimal digit too.
    const std::vector<std::u16string> badNames{std::u16string(u"a\0b", 3), std::u16string(u"a\xD800" u"b")};
    for (const auto& bad : badNames) {
        EXPECT_THROW(loader.save(bad, std::make_shared<TRMUserSettingsProfile>()), FileCreateException);
        EXPECT_FALSE(loader.exists(bad));
        EXPECT_FALSE(loader.rename(u"ok", bad));
        // A name that cannot be a file name gives false here, whereas removing a usable name that
        // was never stored gives true.
        EXPECT_FALSE(loader.remove(bad));
        EXPECT_EQ(loader.load(bad)->getVerMajor(), 0);
    }
    EXPECT_EQ(loader.enumerate(), (std::vector<std::u16string>{u"ok"}));
}

// Names the store says it holds are exactly those it can save, rename to and move to the trash:
// around the longest plain name, with escaped characters and with characters of several bytes.
TEST_F(ProfileLoaderTest, TheStoreHoldsExactlyTheNamesItCanSaveRenameAndTrash) {
    TRMProfileLoaderJSON loader;
    std::u16string longest;
    // Lengthens the name until the store declines it. The bound of 400 ends the loop even if the
    // store never did.
    for (std::u16string name = u"n"; loader.canHoldName(name) && name.size() < 400; name += u'n')
        longest = name;
    ASSERT_GT(longest.size(), 200u);
    // Common Linux file systems allow 255 bytes for a file name, and the ending .qvprofile already
    // needs ten of them.
    ASSERT_LT(longest.size(), 255u);
    // Four characters less than the longest leave room to probe the limit in bytes. One colon adds
    // five and ends one byte over; two colons end six over. Dropping two more characters and
    // adding three letters of two bytes each meets the limit exactly, and without dropping them
    // the name is two bytes over.
    const std::u16string shorter = longest.substr(4);
    const std::u16string names[] = {longest, longest + u"n", std::u16string(300, u'n'),
                                    shorter + u":", shorter + u"::",  // ':' is escaped into five bytes
                                    shorter.substr(2) + u"ééé", shorter + u"ééé"};
    loader.save(u"start", std::make_shared<TRMUserSettingsProfile>());
    for (const std::u16string& name : names) {
        SCOPED_TRACE(name.size());
        bool works = true;
        try {
            loader.save(name, unusualProfile());
        } catch (const Exception&) {
            works = false;
        }
        // Takes the name through trash, rename and back. The last rename restores start, which the
        // next name needs as its source; the chain stops at the first step that fails.
        works = works && loader.remove(name) && loader.rename(u"start", name) && loader.exists(name) &&
                loader.rename(name, u"start") && !loader.exists(name);
        // A name the store takes always works; it may refuse a few that would fit once, as it keeps
        // room for a numbered trash record of the same name.
        if (loader.canHoldName(name)) {
            EXPECT_TRUE(works);
        }
    }
    EXPECT_TRUE(loader.canHoldName(longest));
    EXPECT_FALSE(loader.canHoldName(std::u16string(300, u'n')));
    EXPECT_FALSE(loader.canHoldName(std::u16string(u"a\0b", 3)));
}

// B starts with the defaults and afterwards holds the unusual settings of A, so the target was
// replaced and not kept. Renaming to the same name succeeds and the file stays.
TEST_F(ProfileLoaderTest, RenameReplacesTheTargetAndFailsWithoutSource) {
    TRMProfileLoaderJSON loader;
    loader.save(u"A", unusualProfile());
    loader.save(u"B", std::make_shared<TRMUserSettingsProfile>());
    EXPECT_TRUE(loader.rename(u"A", u"B"));
    EXPECT_EQ(loader.enumerate(), (std::vector<std::u16string>{u"B"}));
    EXPECT_TRUE(loader.load(u"B")->equals(*unusualProfile()));
    EXPECT_FALSE(loader.rename(u"A", u"C"));
    EXPECT_TRUE(loader.rename(u"B", u"B"));
    os::injectFault(os::FaultPoint::Rename, EACCES);
    // A failed rename returns false and leaves the source under its old name.
    EXPECT_FALSE(loader.rename(u"B", u"C"));
    EXPECT_TRUE(loader.exists(u"B"));
}

// The trash keeps the file under its escaped name and puts a record ending in .trashinfo next to
// it, in the layout that Linux desktops share.
TEST_F(ProfileLoaderTest, RemoveMovesTheFileToTheTrash) {
    TRMProfileLoaderJSON loader;
    loader.save(u"a/b", unusualProfile());
    EXPECT_TRUE(loader.remove(u"a/b"));
    EXPECT_FALSE(loader.exists(u"a/b"));
    const fs::path trashed = dataHome() / "Trash/files" / ("a\xE2\x98\xBA" "2fb.qvprofile");
    EXPECT_TRUE(fs::exists(trashed));
    EXPECT_TRUE(fs::exists(dataHome() / "Trash/info" / ("a\xE2\x98\xBA" "2fb.qvprofile.trashinfo")));
    // Nothing to remove counts as success, since the name is free afterwards.
    EXPECT_TRUE(loader.remove(u"never stored"));
}

// Faults are set both for creating folders and for renaming, the steps that moving to the trash
// relies on. When it fails, remove must not delete the file instead.
TEST_F(ProfileLoaderTest, FailedRemoveKeepsTheFileAndSaysSo) {
    TRMProfileLoaderJSON loader;
    loader.save(u"Keep", unusualProfile());
    os::injectFault(os::FaultPoint::Rename, EACCES);
    os::injectFault(os::FaultPoint::CreateDirectory, EACCES);
    EXPECT_FALSE(loader.remove(u"Keep"));
    EXPECT_TRUE(loader.exists(u"Keep"));
}

// Files lying directly in the old folder are carried over, subfolders are not. Profiles go through
// the reader and the writer, other files are copied unchanged.
TEST_F(ProfileLoaderTest, VersionEightProfilesAreCarriedOverAndRewritten) {
    const fs::path old = profilesFolder(8);
    fs::create_directories(old / "sub");
    trmtest::writeFile(old / "sub" / "Nested.qvprofile", "{}");
    trmtest::writeFile(old / "Print.qvprofile", "{\"VerMajor\": 1, \"VerMinor\": 5, \"PDF\": [{\"JPEGQuality\": 12}, {\"ScreenWidth\": 1366}, {\"ScreenHeight\": 768}]}");
    trmtest::writeFile(old / "notes.txt", "kept as it is");

    TRMProfileLoaderJSON loader;
    EXPECT_EQ(sorted(loader.enumerate()), (std::vector<std::u16string>{u"Print"}));
    EXPECT_FALSE(fs::exists(profilesFolder(9) / "sub"));
    EXPECT_EQ(trmtest::readFile(profilesFolder(9) / "notes.txt"), "kept as it is");
    const std::string rewritten = trmtest::readFile(fileOf("Print"));
    EXPECT_EQ(rewritten.rfind("{\n    \"VerMajor\": 1,\n    \"VerMinor\": 5,", 0), 0u);
    auto p = loader.load(u"Print");
    // Quality 12 became 9, and 1366x768, which is not an allowed size, became 1280x800. The flags
    // were absent from the file and have their defaults. The version 1.5 is kept.
    EXPECT_EQ(p->getPDFImageSettings(), (ImageSettings{9, 1280, 800, true, true}));
    EXPECT_TRUE(fs::exists(old / "Print.qvprofile"));  // the old folder is left alone
}

// The existence of the new folder alone decides: the first loader creates it although there is
// nothing to carry over, so the profile added to the old folder later is not picked up.
TEST_F(ProfileLoaderTest, MigrationStopsAtAnExistingFolderAndCopesWithAnEmptyOldOne) {
    fs::create_directories(profilesFolder(8));
    { TRMProfileLoaderJSON first; }
    EXPECT_TRUE(fs::is_directory(profilesFolder(9)));
    trmtest::writeFile(profilesFolder(8) / "Late.qvprofile", "{}");
    TRMProfileLoaderJSON second;
    EXPECT_TRUE(second.enumerate().empty());
}

TEST_F(ProfileLoaderTest, InterruptedMigrationIsDoneAgainAtTheNextStart) {
    fs::create_directories(profilesFolder(8));
    trmtest::writeFile(profilesFolder(8) / "A.qvprofile", "{}");
    trmtest::writeFile(profilesFolder(8) / "B.qvprofile", "{}");
    // The fault hits a write during the migration inside the constructor.
    os::injectFault(os::FaultPoint::Write, ENOSPC);
    {
        TRMProfileLoaderJSON failing;  // never throws
        EXPECT_TRUE(failing.enumerate().empty());
    }
    // The new folder must be absent after a failure, because once it exists no later start would
    // migrate again and the profiles would stay behind.
    EXPECT_FALSE(fs::exists(profilesFolder(9)));
    TRMProfileLoaderJSON next;
    EXPECT_EQ(sorted(next.enumerate()), (std::vector<std::u16string>{u"A", u"B"}));
    // The working folder with the ending .migrating must be gone as well once the migration has
    // succeeded.
    EXPECT_FALSE(fs::exists(profilesFolder(9).string() + ".migrating"));
}
