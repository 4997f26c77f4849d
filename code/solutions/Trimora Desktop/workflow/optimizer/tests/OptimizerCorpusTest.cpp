// Every real-world file through the per-file optimiser as a run would take it (optimised copies
// beside a copy of the file): each ends with a final status, a failure with its message, and every
// result opens in an independent checker.
#include <gtest/gtest.h>

#include <iostream>
#include <map>

#include "WorkflowFixture.h"
#include "settings/object/PPSettings.h"
#include "settings/profiles/TRMUserSettingsProfile.h"
#include "workflow/callbacks/SingleFileRun.h"
#include "workflow/optimizer/DesktopOptimizer.h"
#include "workflow/optimizer/LibreOfficeWordResaver.h"

namespace {

struct QuietProgress : qvng::IProgress {
    void complete() override {}
    void addWork(int, bool) override {}
    bool advance(int, bool) override { return false; }
};

struct Outcome {
    std::string file;
    int status = -1;
    std::string text;
    std::string output;
};

class OptimizerCorpus : public WorkflowFixture {};

// The corpus in shares, each a ctest test of its own.
class OptimizerCorpusShares : public WorkflowFixture, public ::testing::WithParamInterface<int> {};

TEST_P(OptimizerCorpusShares, EveryFileEndsWithAStatusAndEveryResultChecks) {
    TRM_REQUIRE_CORPUS("");
    std::vector<std::filesystem::path> all;
    for (const auto& f : trmtest::corpusFiles(""))
        if (f.filename() != "README.md" && f.filename() != "MANIFEST.tsv")
            all.push_back(f);
    ASSERT_FALSE(all.empty());
    const auto files = trmtest::corpusShare(all, GetParam());

    std::vector<Outcome> outcomes(files.size());
    QuietProgress progress;
    const PPSettings settings(SettingsTypeDesktop, nullptr);
    const auto profile = std::make_shared<TRMUserSettingsProfile>();
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto folder = work.path() / "runs" / std::to_string(i);
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(files[i], folder / files[i].filename());
        SingleFileRun run(wide(folder / files[i].filename()));
        DesktopOptimizer optimizer(run, settings, run, progress, run, run, run, run.done, run, run, profile);
        if (optimizer.shouldOptimize(run.done))
            optimizer.optimize(run.done, false);
        outcomes[i] = {files[i].string(), run.done.status, os::nativePath(run.statusText), os::nativePath(run.outputPath)};
    }

    std::vector<std::filesystem::path> outputs;
    std::map<std::pair<int, std::string>, int> byOutcome;
    for (const auto& o : outcomes) {
        ++byOutcome[{o.status, o.text.substr(0, 80)}];
        EXPECT_TRUE(o.status >= OptimizeStatusOptimized && o.status <= OptimizeStatusError && o.status != OptimizeStatusRunning)
            << o.file << " ended with status " << o.status;
        if (o.status == OptimizeStatusFailed || o.status == OptimizeStatusError) {
            EXPECT_FALSE(o.text.empty()) << o.file << " failed without a message";
        }
        if (o.status == OptimizeStatusOptimized)
            outputs.push_back(o.output);
        // Its page tree is gone: a damaged file, of whose 2.8 MB of pages a writer would keep none.
        if (o.file.ends_with("pdf/unreadablemetadata.pdf")) {
            EXPECT_EQ(o.status, OptimizeStatusFailed);
            EXPECT_EQ(o.text, "Unable to open file");
        }
    }
    for (const auto& [outcome, n] : byOutcome)
        std::cout << n << " x status " << outcome.first << " " << outcome.second << "\n";
    ASSERT_FALSE(outputs.empty());
    const auto verdicts = trmtest::checkOutputs(outputs);
    // A complaint the original gets too (a PNG text chunk carried as it was) is not the copy's fault.
    std::vector<const Outcome*> complained;
    std::vector<std::filesystem::path> originals;
    for (const auto& o : outcomes)
        if (const auto verdict = verdicts.find(o.output); verdict != verdicts.end() && verdict->second != "ok") {
            complained.push_back(&o);
            originals.push_back(o.file);
        }
    const auto originalVerdicts = trmtest::checkOutputs(originals);
    auto complaint = [](std::string text, const std::string& path) {
        for (std::size_t at; (at = text.find(path)) != std::string::npos;)
            text.replace(at, path.size(), "FILE");
        return text;
    };
    for (const Outcome* o : complained)
        EXPECT_EQ(complaint(verdicts.at(o->output), o->output), complaint(originalVerdicts.at(o->file), o->file)) << o->output;
}

TRM_CORPUS_SHARES(OptimizerCorpusShares);

// Stands in for the Word re-save: records what it was given and answers as told, writing a copy of
// the chosen document where it says Done.
struct StandInResaver : IWordResaver {
    Result resaveWithWord(const std::u16string& input, const std::u16string& output, qvng::IProgress&) override {
        calls.push_back({input, output});
        if (answer == Result::Done)
            trmtest::writeFile(os::nativePath(output), resaved);
        return answer;
    }
    Result answer = Result::Done;
    std::string resaved;
    std::vector<std::pair<std::u16string, std::u16string>> calls;
};

// The same document marked fast-saved: the flag fComplex of the FIB at the start of the
// "WordDocument" stream (the first sector that begins with the FIB's wIdent 0xA5EC).
std::string markedFastSaved(std::string document) {
    for (std::size_t at = 512; at + 12 <= document.size(); at += 512)
        if (document.compare(at, 2, "\xEC\xA5") == 0) {
            document[at + 10] = static_cast<char>(document[at + 10] | 0x04);
            return document;
        }
    ADD_FAILURE() << "no FIB";
    return document;
}

// A Word 97-2003 document last saved by another program is re-saved first and the re-saved one
// optimised, its saving measured against the original; a re-save that fails, is cancelled or gives
// a document that still needs one ends the file with its own status. The original stays as it was
// and no temporary file is left.
TEST_F(OptimizerCorpus, AWordDocumentSavedByAnotherProgramIsResavedFirst) {
    TRM_REQUIRE_CORPUS("office");
    const auto office = trmtest::corpusDir("office");
    const std::string foreign = trmtest::readFile(office / "GaiaTest.doc"); // 135,680 bytes, saved by LibreOffice
    const std::string smaller = trmtest::readFile(office / "FloatingPictures.doc"); // optimised to 107,008 bytes
    const std::string larger = trmtest::readFile(office / "testPictures.doc");      // optimised to 194,048 bytes
    const std::string fastSaved = markedFastSaved(smaller);
    QuietProgress progress;
    const PPSettings settings(SettingsTypeDesktop, nullptr);
    const auto profile = std::make_shared<TRMUserSettingsProfile>();
    const std::u16string resaveNeeded = u"File feature unsupported (resave file and try again).";
    struct Case {
        const char* name;
        IWordResaver::Result answer;
        const std::string* resaved;
        int status;
        std::u16string text;
    };
    const Case cases[] = {
        {"optimised", IWordResaver::Result::Done, &smaller, OptimizeStatusOptimized, u""},
        {"larger than the original", IWordResaver::Result::Done, &larger, OptimizeStatusNotReduced, u""},
        {"failed", IWordResaver::Result::Failed, nullptr, OptimizeStatusFailed, resaveNeeded},
        {"cancelled", IWordResaver::Result::Cancelled, nullptr, OptimizeStatusCancelled, u""},
        {"still fast-saved", IWordResaver::Result::Done, &fastSaved, OptimizeStatusFailed, resaveNeeded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string input = put(std::string("resave/") + c.name + "/GaiaTest.doc", foreign);
        StandInResaver resaver;
        resaver.answer = c.answer;
        resaver.resaved = c.resaved ? *c.resaved : std::string();
        SingleFileRun run(input);
        {
            DesktopOptimizer optimizer(run, settings, run, progress, run, run, run, run.done, run, run, profile);
            optimizer.setWordResaver(resaver);
            ASSERT_TRUE(optimizer.shouldOptimize(run.done));
            optimizer.optimize(run.done, false);
        }
        ASSERT_EQ(resaver.calls.size(), 1u);
        EXPECT_EQ(resaver.calls[0].first, input);
        EXPECT_EQ(run.done.status, c.status);
        if (!c.text.empty()) {
            EXPECT_EQ(run.statusText, c.text);
        }
        EXPECT_TRUE(trmtest::readFile(os::nativePath(input)) == foreign);
        if (c.status == OptimizeStatusOptimized) {
            const std::string result = trmtest::readFile(os::nativePath(run.outputPath));
            EXPECT_EQ(result.substr(0, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
            EXPECT_LT(result.size(), smaller.size());
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work.path() / "tmp"), {}), 0);
    }
}

// LibreOffice is an optional tool of the user's machine: it never runs in CI, and on a busy machine
// its start-up alone can pass the time limit, so this runs only when asked for
// (TRM_TEST_LIBREOFFICE=1 scripts/test -- -R LibreOffice).

TEST_F(OptimizerCorpus, LibreOfficeResavesAWordDocumentWhereInstalled) {
    TRM_REQUIRE_CORPUS("office");
    if (!std::getenv("TRM_TEST_LIBREOFFICE") || std::getenv("CI") || !trmtest::haveProgram("soffice"))
        GTEST_SKIP() << "set TRM_TEST_LIBREOFFICE=1 on a machine with LibreOffice to run it";
    const auto docs = trmtest::corpusFiles("office", {".doc"});
    ASSERT_FALSE(docs.empty());
    const std::u16string input = put("word/" + docs.front().filename().string(), trmtest::readFile(docs.front()));
    const std::u16string output = put("word/resaved.tmp", "");
    {
        LibreOfficeWordResaver resaver;
        QuietProgress progress;
        // The second conversion reuses the profile the first made.
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(resaver.resaveWithWord(input, output, progress), IWordResaver::Result::Done) << i;
            EXPECT_EQ(trmtest::readFile(os::nativePath(output)).substr(0, 8),
                      std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
            trmtest::writeFile(os::nativePath(output), "");
        }
        // Never an option to LibreOffice.
        EXPECT_EQ(resaver.resaveWithWord(u"relative.doc", output, progress), IWordResaver::Result::Failed);
    }
    std::size_t left = 0;
    for (const auto& e : std::filesystem::directory_iterator(work.path() / "tmp"))
        left += e.path().filename().string().starts_with("TRM") ? 1 : 0;
    EXPECT_EQ(left, 0u);
}

// LibreOffice's 97-2003 conversions of the corpus's Open XML files are valid files that LibreOffice
// and other readers open, though their records are not always shaped as Word's, Excel's and
// PowerPoint's own: each is read, and optimised or not reduced, never failed. Opt-in as above (it
// converts a hundred files and re-saves the Word ones: minutes).
TEST_F(OptimizerCorpus, LibreOfficeConversionsOfTheCorpusAreRead) {
    TRM_REQUIRE_CORPUS("office");
    if (!std::getenv("TRM_TEST_LIBREOFFICE") || std::getenv("CI") || !trmtest::haveProgram("soffice"))
        GTEST_SKIP() << "set TRM_TEST_LIBREOFFICE=1 on a machine with LibreOffice to run it";
    const std::string profile = "-env:UserInstallation=file://" + (work.path() / "profile").string();
    std::vector<std::filesystem::path> converted;
    const struct {
        const char* from;
        const char* to;
    } kinds[] = {{".docx", "doc"}, {".docm", "doc"}, {".xlsx", "xls"}, {".xlsm", "xls"},
                 {".pptx", "ppt"}, {".pptm", "ppt"}, {".ppsx", "ppt"}};
    for (const auto& kind : kinds) {
        const auto sources = trmtest::corpusFiles("office", {kind.from});
        if (sources.empty())
            continue;
        // A folder of its own per kind: the same name may come with two extensions.
        const auto out = work.path() / "converted" / (kind.from + 1);
        std::vector<std::string> argv{"soffice", "--headless", "--norestore", profile, "--convert-to", kind.to,
                                      "--outdir", out.string()};
        for (const auto& s : sources)
            argv.push_back(s.string());
        trmtest::run(argv);
        for (const auto& s : sources)
            if (const auto file = out / (s.stem().string() + "." + kind.to); std::filesystem::exists(file))
                converted.push_back(file);
    }
    ASSERT_FALSE(converted.empty());

    QuietProgress progress;
    const PPSettings settings(SettingsTypeDesktop, nullptr);
    const auto profileSettings = std::make_shared<TRMUserSettingsProfile>();
    std::vector<std::filesystem::path> outputs;
    for (const auto& file : converted) {
        SingleFileRun run(wide(file));
        DesktopOptimizer optimizer(run, settings, run, progress, run, run, run, run.done, run, run, profileSettings);
        if (optimizer.shouldOptimize(run.done))
            optimizer.optimize(run.done, false);
        EXPECT_TRUE(run.done.status == OptimizeStatusOptimized || run.done.status == OptimizeStatusNotReduced)
            << file << ": status " << run.done.status << " " << os::nativePath(run.statusText);
        if (run.done.status == OptimizeStatusOptimized)
            outputs.push_back(os::nativePath(run.outputPath));
    }
    std::cout << converted.size() << " conversions read, " << outputs.size() << " optimised\n";
    for (const auto& [file, verdict] : trmtest::checkOutputs(outputs))
        EXPECT_EQ(verdict, "ok") << file;
}

// A disk that fills up while a 97-2003 file is written (its compound file's own failure) says so,
// and the original is left as it was.
TEST_F(OptimizerCorpus, AFullDiskWhileAnOffice97FileIsWrittenSaysSo) {
    TRM_REQUIRE_CORPUS("office");
    QuietProgress progress;
    const PPSettings settings(SettingsTypeDesktop, nullptr);
    const auto profile = std::make_shared<TRMUserSettingsProfile>();
    for (const char* name : {"42486.ppt", "testPictures.doc", "resize_compare.xls"}) {
        const auto source = trmtest::corpusDir("office") / name;
        ASSERT_TRUE(std::filesystem::exists(source)) << name;
        const std::string original = trmtest::readFile(source);
        for (const int after : {0, 4, 40, 400}) {
            const std::string folder = "full/" + std::string(name) + "-" + std::to_string(after);
            const std::u16string input = put(folder + "/" + name, original);
            SingleFileRun run(input);
            DesktopOptimizer optimizer(run, settings, run, progress, run, run, run, run.done, run, run, profile);
            os::injectFault(os::FaultPoint::Write, ENOSPC, 1 << 30, after);
            if (optimizer.shouldOptimize(run.done))
                optimizer.optimize(run.done, false);
            os::clearFaults();
            if (run.done.status == OptimizeStatusOptimized && after > 0)
                break; // the disk filled after the last write
            SCOPED_TRACE(std::string(name) + " full after " + std::to_string(after) + " writes");
            EXPECT_EQ(run.done.status, OptimizeStatusFailed);
            EXPECT_EQ(run.statusText, u"Insufficient disk space to save file.");
            EXPECT_TRUE(trmtest::readFile(os::nativePath(input)) == original);
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work.path() / folder), {}), 1);
        }
    }
}

} // namespace
