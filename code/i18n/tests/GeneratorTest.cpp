// The build's tool on table files: a malformed file stops the build with its file and line; the
// sync lays a language file out as the English one.
#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

// Gives each test a temporary folder with an empty module/lang in it, the layout in which the tool
// looks for tables. The tests write table files there, run the real tool as a process and judge it
// by exit code, output and written files.
class GeneratorTest : public testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(lang()); }

    std::filesystem::path lang() const { return dir_.path() / "module" / "lang"; }
    void write(const std::string& name, const std::string& content) const { trmtest::writeFile(lang() / name, content); }

    // Hands the tool every file in the folder. directory_iterator promises no order, so what the
    // tests expect must hold for any order of the arguments.
    trmtest::CommandResult generate() const {
        std::vector<std::string> argv = {TRM_STRING_TABLES_TOOL, "cpp", "--function", "moduleStrings", "--output",
                                         (dir_.path() / "out.cpp").string(), "--include", "module/Ids.h"};
        for (const auto& entry : std::filesystem::directory_iterator(lang()))
            argv.push_back(entry.path().string());
        return trmtest::run(argv);
    }

    trmtest::TempDir dir_;
};

constexpr const char* kEnglish = "# Module texts\nIDS_LANGUAGE_CODE = en\nIDS_OPEN = &Open \\u201C%1\\u201D\n\nIDS_CLOSE = Close\n";

} // namespace

TEST_F(GeneratorTest, WritesEachTranslatedTextWithItsTableFileLine) {
    write("en.txt", kEnglish);
    write("de.txt", "# Module texts\nIDS_LANGUAGE_CODE = de\nIDS_OPEN = \xC3\x96&ffnen\n\nIDS_CLOSE =\n");
    const auto result = generate();
    // An assertion, since out.cpp is worth reading only after a successful run.
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const std::string source = trmtest::readFile(dir_.path() / "out.cpp");
    EXPECT_NE(source.find("#include \"module/Ids.h\""), std::string::npos);
    // Characters outside ASCII come out as escapes, so the generated source does not depend on the
    // compiler's source encoding.
    EXPECT_NE(source.find("{IDS_OPEN, u\"&Open \\u201C%1\\u201D\"}"), std::string::npos) << source;
    // The #line names the translator's file, so a compiler message about this entry leads to
    // de.txt. The two bytes C3 96 in the table are the UTF-8 form of U+00D6.
    EXPECT_NE(source.find("#line 3 \"" + (lang() / "de.txt").string() + "\"\n    {IDS_OPEN, u\"\\u00D6&ffnen\"}"),
              std::string::npos)
        << source;
    // The untranslated text is left to English.
    EXPECT_EQ(source.find("{IDS_CLOSE, u\"\"}"), std::string::npos);
    EXPECT_NE(source.find("i18n::ModuleStrings& moduleStrings()"), std::string::npos);
}

TEST_F(GeneratorTest, AMalformedOrIncompleteTableStopsTheBuild) {
    struct Case {
        std::string file;
        std::string content;
        std::string message;
    };
    // The first message carries a line number because one line is at fault; a wrong or absent
    // language code concerns the whole file and names only the file.
    const Case cases[] = {
        {"de.txt", "IDS_LANGUAGE_CODE = de\nIDS_OPEN = \\x\n", "de.txt:2: unknown escape \\x"},
        {"de.txt", "IDS_LANGUAGE_CODE = fr\n", "de.txt: IDS_LANGUAGE_CODE must be \"de\""},
        {"de.txt", "IDS_OPEN = Offen\n", "de.txt: IDS_LANGUAGE_CODE must be \"de\""},
        {"German.txt", "IDS_LANGUAGE_CODE = German\n", "German.txt: the file's name is not a language code"},
        {"en.txt", "IDS_LANGUAGE_CODE = en\nIDS_OPEN =\n", "en.txt:2: IDS_OPEN has no English text"},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty folder, or the bad file of the case before would stop the
        // build first and hide this one's message.
        std::filesystem::remove_all(lang());
        std::filesystem::create_directories(lang());
        // The bad file stands beside a good English table, except where the English table itself
        // is the bad one.
        if (c.file != "en.txt")
            write("en.txt", kEnglish);
        write(c.file, c.content);
        const auto result = generate();
        EXPECT_EQ(result.exitCode, 1) << c.file << ": " << c.content;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
    }
    // The last case has a valid German table and nothing else.
    std::filesystem::remove_all(lang());
    std::filesystem::create_directories(lang());
    write("de.txt", "IDS_LANGUAGE_CODE = de\n");
    const auto result = generate();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.output.find("no English table"), std::string::npos) << result.output;
}

TEST_F(GeneratorTest, DesktopEntriesTakeEveryTranslationWithoutAccessKeys) {
    write("en.txt", kEnglish);
    // The table holds an escaped backslash and a line feed, both of which must be escaped again in
    // the desktop entry. The empty IDS_CLOSE must yield no Comment[pt_BR] line.
    write("pt-br.txt", "IDS_LANGUAGE_CODE = pt-br\nIDS_OPEN = &Abrir \\\\ \\n\nIDS_CLOSE =\n");
    // The Japanese text carries its access key in brackets, and the brackets must go with it: no
    // "(O)" may remain.
    write("ja.txt", "IDS_LANGUAGE_CODE = ja\nIDS_OPEN = \u958b\u304f(&O)\n");
    const std::filesystem::path entry = dir_.path() / "menu.desktop.in";
    // Two things must pass through unchanged: a name inside a comment line, and @TRM_PROGRAM@,
    // which is no text of the table.
    trmtest::writeFile(entry, "# @IDS_OPEN@ stays in a comment\n[Desktop Action open]\nName=@IDS_OPEN@\n"
                              "Exec=\"@TRM_PROGRAM@\" %F\nComment=@IDS_CLOSE@\n");
    const auto output = dir_.path() / "made" / "menu.desktop.in";
    std::filesystem::create_directories(output.parent_path());
    std::vector<std::string> argv = {TRM_STRING_TABLES_TOOL, "desktop-entry", "--template", entry.string(), "--output",
                                     output.string()};
    for (const auto& file : std::filesystem::directory_iterator(lang()))
        argv.push_back(file.path().string());
    const auto result = trmtest::run(argv);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // The English text fills the plain key: its "&" is gone, its escapes have become the real
    // quotation marks and "%1" is left as it is.
    std::string expected = "# @IDS_OPEN@ stays in a comment\n[Desktop Action open]\nName=Open \u201C%1\u201D\n";
    // Translations in the order of their codes.
    for (const std::string& line : {std::string("Name[ja]=\u958b\u304f"), std::string("Name[pt_BR]=Abrir \\\\ \\n")})
        expected += line + "\n";
    expected += "Exec=\"@TRM_PROGRAM@\" %F\nComment=Close\n";
    EXPECT_EQ(trmtest::readFile(output), expected);

    // Overwrites the template under the same path, so the same arguments serve for the second run.
    trmtest::writeFile(entry, "[Desktop Entry]\nName=@IDS_GONE@\n");
    const auto refused = trmtest::run(argv);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.output.find("menu.desktop.in:2: IDS_GONE is not in the English table"), std::string::npos)
        << refused.output;
}

TEST_F(GeneratorTest, SyncLaysLanguageFilesOutAsTheEnglishFile) {
    write("en.txt", kEnglish);
    // Out of order, a dropped name, a missing one, a translator's trailing blanks.
    write("de.txt", "IDS_CLOSE = Schlie\xC3\x9F" "en   \nIDS_GONE = Weg\nIDS_LANGUAGE_CODE = de\n");
    // The tool gets the root folder and finds module/lang below it; "--new" adds a language to
    // those made everywhere.
    const auto result = trmtest::run({TRM_STRING_TABLES_TOOL, "sync", "--new", "pl", dir_.path().string()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // Comment, blank line and order come from en.txt: IDS_GONE is dropped, IDS_OPEN is added empty
    // and the blanks after the German text are cut. The literal is split after \x9F because the
    // "e" would otherwise be read as another hex digit.
    EXPECT_EQ(trmtest::readFile(lang() / "de.txt"),
              "# Module texts\nIDS_LANGUAGE_CODE = de\nIDS_OPEN =\n\nIDS_CLOSE = Schlie\xC3\x9F" "en\n");
    // The English file is the pattern and must come through unchanged.
    EXPECT_EQ(trmtest::readFile(lang() / "en.txt"), kEnglish);
    // Every language of the product that the folder lacks, and the module's own, starts untranslated.
    for (const char* code : {"es", "fr", "it", "ja", "ko", "nl", "pt-br", "zh-hans", "zh-hant", "pl"})
        EXPECT_EQ(trmtest::readFile(lang() / (std::string(code) + ".txt")),
                  "# Module texts\nIDS_LANGUAGE_CODE = " + std::string(code) + "\nIDS_OPEN =\n\nIDS_CLOSE =\n")
            << code;
    // A second run finds nothing to change.
    EXPECT_EQ(trmtest::run({TRM_STRING_TABLES_TOOL, "sync", dir_.path().string()}).output, "");
}
