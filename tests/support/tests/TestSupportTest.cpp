// The helpers that read many files with one start of Python must give each file its own answer:
// an answer given to the wrong file would pass a broken output.
#include <algorithm>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

// Exercises the batch helpers, which answer for many zips, outputs or script runs at once, and the
// split of a corpus into shares. Before each fixture test, SetUp builds two good archives and a
// cut one in the test's own directory. The zip tests pass the broken one between the good ones, so
// an answer that slipped by a place would show up against the wrong file. The share test needs no
// files and stands outside the fixture.
class TestSupportTest : public ::testing::Test {
protected:
    trmtest::TempDir dir;
    void SetUp() override {
        const auto made = trmtest::run({trmtest::python(), "-c",
                                        "import sys,zipfile\n"
                                        "for p,names in ((sys.argv[1],['a.txt','b/c.txt']),(sys.argv[2],['only.txt'])):\n"
                                        "  with zipfile.ZipFile(p,'w') as z:\n"
                                        "    for n in names: z.writestr(n,'text of '+n)\n",
                                        (dir / "two.zip").string(), (dir / "one.zip").string()});
        ASSERT_EQ(made.exitCode, 0) << made.output;
        // The first local header takes 30 bytes and the name a.txt 5, so 40 bytes stop 5 bytes
        // into the text. The central directory at the end, which lists the names, is lost.
        trmtest::writeFile(dir / "broken.zip", trmtest::readFile(dir / "two.zip").substr(0, 40));
    }
};

TEST_F(TestSupportTest, ManyZipsReadWithOneStartGiveEachItsOwnNames) {
    const std::vector<std::filesystem::path> zips = {dir / "two.zip", dir / "broken.zip", dir / "one.zip"};
    std::vector<std::vector<std::string>> names;
    // Exactly one failure with this text must be raised, so a complaint about a good zip as well
    // would fail the test.
    EXPECT_NONFATAL_FAILURE(names = trmtest::zipEntryNames(zips), "broken.zip\" is no whole zip");
    // Stops here on a wrong size, since the lines below index into the vector.
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], (std::vector<std::string>{"a.txt", "b/c.txt"}));
    EXPECT_TRUE(names[1].empty());
    EXPECT_EQ(names[2], std::vector<std::string>{"only.txt"});
}

TEST_F(TestSupportTest, TheCheckerJudgesEveryFileOnItsOwn) {
    if (trmtest::checkOutputTool().empty())
        GTEST_SKIP() << "the shared checker is not at hand";
    const auto verdicts = trmtest::checkOutputs({dir / "two.zip", dir / "broken.zip", dir / "one.zip"});
    ASSERT_EQ(verdicts.size(), 3u);
    // Looking up with at() throws for an absent path, so a verdict filed under another key cannot
    // pass.
    EXPECT_EQ(verdicts.at((dir / "two.zip").string()), "ok");
    EXPECT_NE(verdicts.at((dir / "broken.zip").string()), "ok");
    // An empty verdict also differs from "ok", so the check above alone would accept no answer at
    // all.
    EXPECT_FALSE(verdicts.at((dir / "broken.zip").string()).empty());
    EXPECT_EQ(verdicts.at((dir / "one.zip").string()), "ok");
}

TEST_F(TestSupportTest, AScriptRunForEachListGivesEveryRunItsOwnOutputAndStatus) {
    // The readers reconfigure their output as scripts on a real terminal may.
    trmtest::writeFile(dir / "script.py", "import sys\n"
                                          "sys.stdout.reconfigure(encoding='utf-8', errors='backslashreplace')\n"
                                          "print('args', *sys.argv[1:])\n"
                                          "if sys.argv[1] == 'exit': sys.exit(int(sys.argv[2]))\n"
                                          "if sys.argv[1] == 'raise': raise ValueError('raised here')\n");
    // The failing runs come first, to show that neither an exit nor an exception ends the later
    // runs or leaks its status into them.
    const auto results = trmtest::runPythonScriptForEach(
        dir / "script.py", {{"exit", "3"}, {"raise"}, {"two words", "\xc3\xa9"}, {"exit", "0"}});
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0].exitCode, 3);
    EXPECT_EQ(results[0].output, "args exit 3\n");
    // Python ends with status 1 after an uncaught exception.
    EXPECT_EQ(results[1].exitCode, 1);
    EXPECT_NE(results[1].output.find("ValueError: raised here"), std::string::npos) << results[1].output;
    EXPECT_EQ(results[2].exitCode, 0);
    EXPECT_EQ(results[2].output, "args two words \xc3\xa9\n");
    EXPECT_EQ(results[3].exitCode, 0);
}

TEST(CorpusShare, EveryFileFallsInExactlyOneShare) {
    std::vector<int> items(21);
    for (int i = 0; i < 21; ++i)
        items[static_cast<std::size_t>(i)] = i;
    std::vector<int> seen;
    for (int share = 0; share < trmtest::corpusShares; ++share) {
        const auto mine = trmtest::corpusShare(items, share);
        EXPECT_LE(mine.size(), 3u) << share; // 21 items in 8 shares: never more than one above the rest
        seen.insert(seen.end(), mine.begin(), mine.end());
    }
    // Shares need not come out in item order. Once sorted, a lost item or one dealt twice makes
    // the list differ from 0 to 20.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, items);
}

} // namespace
