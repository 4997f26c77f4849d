// Helpers shared by the test programs: a temporary folder per test, the shared corpus,
// and running independent readers (Python, unzip, exiv2...) as child processes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace trmtest {

// A fresh folder, removed with everything in it when the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Folder of the shared real-world files (empty path when absent).
std::filesystem::path corpusDir(const std::string& sub = {});
// Every regular file below the corpus subfolder whose extension (lower case, with dot) is listed;
// all files when the list is empty.
std::vector<std::filesystem::path> corpusFiles(const std::string& sub, const std::vector<std::string>& extensions = {});
// Source folder of the repository (for committed fixtures).
std::filesystem::path sourceDir();

std::string readFile(const std::filesystem::path& p);
void writeFile(const std::filesystem::path& p, const std::string& bytes);
// Makes the entry's local header and directory record of a zip file (no zip64) claim the
// uncompressed size: a bomb as its headers see it, without the bytes. False when the entry is not
// found.
bool claimUncompressedSize(const std::filesystem::path& zip, const std::string& entryName, std::uint32_t size);

struct CommandResult {
    int exitCode = -1;  // -1 when the program could not be started or died by a signal
    std::string output; // standard output and standard error together
};
// Runs argv[0] (searched in PATH) with the arguments, no shell.
CommandResult run(const std::vector<std::string>& argv);
bool haveProgram(const std::string& name);
// Debian's interpreter, the one scripts/install-deps gives the modules the tests import. Never the
// first "python3" on PATH: a version manager's shim there starts slowly and lacks those modules.
const std::string& python();
// Runs the Python script once for each list of arguments, every run in one interpreter (a start
// of Python costs more than most checks): what each run printed (standard output and error
// together) and its exit status, in order. A run that raises exits with 1 and prints the traceback.
std::vector<CommandResult> runPythonScriptForEach(const std::filesystem::path& script,
                                                  const std::vector<std::vector<std::string>>& argumentLists);
// The entry names of the zip in order, read by Python's zipfile after it checked every entry's
// CRC. A zip that cannot be read or has a damaged entry fails the test (and gives no names).
std::vector<std::string> zipEntryNames(const std::filesystem::path& zip);
// The same for many zips with one start of Python: the names of each, in the order given. With
// unreadableFails false, a zip that does not read gives no names without failing the test.
std::vector<std::vector<std::string>> zipEntryNames(const std::vector<std::filesystem::path>& zips,
                                                    bool unreadableFails = true);

// The shared structural checker of written files; empty when the shared tools are absent.
std::filesystem::path checkOutputTool();
// What the checker says of each file with one start of it: "ok" or the problems it found, by the
// path as given. Empty when the checker is absent.
std::map<std::string, std::string> checkOutputs(const std::vector<std::filesystem::path>& files);

// A corpus test takes the corpus in this many shares, each share a ctest test of its own: every
// test stays short on a slow or busy machine, and ctest runs the shares side by side (so a share
// works through its files on one thread).
inline constexpr int corpusShares = 8;
// The share of the items whose index is `share` modulo `shares`: neighbours in the sorted corpus,
// often alike in size, go to different shares.
template <class T>
std::vector<T> corpusShare(const std::vector<T>& items, int share, int shares = corpusShares) {
    std::vector<T> mine;
    for (std::size_t i = static_cast<std::size_t>(share); i < items.size(); i += static_cast<std::size_t>(shares))
        mine.push_back(items[i]);
    return mine;
}
// A corpus test in shares: TEST_P on a subclass, TRM_CORPUS_SHARES(Subclass) once, and share() of
// the whole list in the test.
class CorpusShareTest : public ::testing::TestWithParam<int> {
protected:
    template <class T>
    std::vector<T> share(const std::vector<T>& items) const {
        return corpusShare(items, GetParam());
    }
};

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};
// True when the folder holds an entry whose name starts with the prefix.
bool folderHolds(const std::filesystem::path& folder, const std::string& prefix);
// Sends the signal to the running process at a moment the folder holds such an entry (looked for
// every millisecond, for at most a minute): the process is held (SIGSTOP) while the entry is
// checked and the signal sent, so that the signal finds it. False when none was seen (nothing is
// sent).
bool signalWhileFolderHolds(int pid, const std::filesystem::path& folder, const std::string& prefix, int signal);
// True once the process has ended (gone, or a zombie nobody reaped yet), waiting at most two seconds.
bool processEnds(long pid);

// Calls job(i) once for every i below count, on up to four threads (fewer where the process may use
// fewer processors).
void forEachInParallel(std::size_t count, const std::function<void(std::size_t)>& job);

// How far the process's peak resident memory rose above its size at the start while work ran, in
// bytes. Freed memory goes back to the system and the peak is set back to the current size first
// (Linux's /proc/self/clear_refs), so what the test made before does not hide the work's peak.
std::int64_t peakMemoryGrowth(const std::function<void()>& work);

// Runs job in parallel on every file of the "office" and "malformed" corpus folders with one of
// the extensions, once as it is and once with its embedded objects flattened; the outcomes in that
// order. index numbers the run, for an output file of its own.
template <class Outcome>
std::vector<Outcome> forEachOfficeFileFlattenedOrNot(
    const std::vector<std::string>& extensions,
    const std::function<Outcome(const std::filesystem::path& file, bool flatten, std::size_t index)>& job) {
    std::vector<std::pair<std::filesystem::path, bool>> runs;
    for (const char* folder : {"office", "malformed"})
        for (const std::filesystem::path& file : corpusFiles(folder, extensions))
            for (const bool flatten : {false, true})
                runs.push_back({file, flatten});
    std::vector<Outcome> outcomes(runs.size());
    forEachInParallel(runs.size(), [&](std::size_t i) { outcomes[i] = job(runs[i].first, runs[i].second, i); });
    return outcomes;
}

} // namespace trmtest

// One ctest test per share of the corpus: Suite.Test/0 ... Suite.Test/7.
#define TRM_CORPUS_SHARES(suite) INSTANTIATE_TEST_SUITE_P(, suite, ::testing::Range(0, ::trmtest::corpusShares))

// Skips the current test when the corpus subfolder is missing.
#define TRM_REQUIRE_CORPUS(sub)                                                                      \
    do {                                                                                             \
        if (::trmtest::corpusDir(sub).empty())                                                       \
            GTEST_SKIP() << "shared corpus folder '" << (sub) << "' not found";                      \
    } while (0)
