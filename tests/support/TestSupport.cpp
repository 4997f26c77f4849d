/*
 * Gives tests their temporary folders, their corpus files, child processes, and measurements of
 * memory and process state. Most helpers that need Python build one argument list for many files,
 * start a single interpreter through run(), and cut its joint output back into one result per
 * file. The corpus lookups build on each other, and an empty path or list stands for a corpus that
 * isn't there, so that callers can tell. The helpers hold no shared mutable state; what they
 * depend on is the environment, read anew at each call.
 */
#include "TestSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include <malloc.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace trmtest {

namespace fs = std::filesystem;

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    fs::path root = base && *base ? fs::path(base) : fs::path("/tmp");
    std::random_device rd;
    // create_directory answers false for a folder that already exists, so a taken name leads to
    // another random number and never to sharing someone else's folder.
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = root / ("trmtest-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        std::error_code ec;
        if (fs::create_directory(candidate, ec)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary test folder");
}

TempDir::~TempDir() {
    // With an error code remove_all reports a failed removal there instead of throwing out of the
    // destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

fs::path sourceDir() {
    const char* src = std::getenv("TRM_SOURCE_DIR");
    return src ? fs::path(src) : fs::current_path();
}

fs::path corpusDir(const std::string& sub) {
    const char* shared = std::getenv("TRM_SHARED_DIR");
    fs::path dir = shared ? fs::path(shared) / "corpus" : sourceDir() / ".." / "shared" / "corpus";
    if (!sub.empty())
        dir /= sub;
    std::error_code ec;
    // The canonical form resolves the ".." of the fallback path, which checkOutputTool relies on
    // when it takes the parent folder. A missing folder gives an empty path.
    return fs::is_directory(dir, ec) ? fs::canonical(dir) : fs::path();
}

std::vector<fs::path> corpusFiles(const std::string& sub, const std::vector<std::string>& extensions) {
    std::vector<fs::path> files;
    fs::path dir = corpusDir(sub);
    if (dir.empty())
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file())
            continue;
        std::string ext = entry.path().extension().string();
        // Only the file's extension is lowered, so callers must pass lower case with the dot:
        // ".docx" finds A.DOCX, but ".DOCX" finds nothing. An empty list lets every file through.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (extensions.empty() || std::find(extensions.begin(), extensions.end(), ext) != extensions.end())
            files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting makes the order the same on every run.
    std::sort(files.begin(), files.end());
    return files;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Overwrites the size an entry claims, in the central directory and in its local header, and
// leaves the packed data and the checksum as they are. Offsets are used as read, so the zip must
// be well formed. The file is written back only when the entry was found.
bool claimUncompressedSize(const fs::path& zip, const std::string& entryName, std::uint32_t size) {
    std::string bytes = readFile(zip);
    auto u16 = [&](std::size_t at) { return std::size_t(std::uint8_t(bytes[at])) | std::size_t(std::uint8_t(bytes[at + 1])) << 8; };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        // Lowest byte first, as zip stores numbers: 0x00100000 becomes 00 00 10 00.
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
    };
    bool found = false;
    // A central directory header has 46 fixed bytes and then the name. Within it the name's length
    // is at 28, the uncompressed size at 24 and the local header's offset at 42; the local header
    // keeps that size at 22.
    for (std::size_t at = bytes.find("PK\x01\x02"); at != std::string::npos && at + 46 <= bytes.size();
         at = bytes.find("PK\x01\x02", at + 46)) {
        if (bytes.compare(at + 46, u16(at + 28), entryName) != 0) continue;
        put32(at + 24, size);
        put32(u32(at + 42) + 22, size);
        found = true;
    }
    if (found) writeFile(zip, bytes);
    return found;
}

// Runs a program and collects its output. exitCode keeps its initial value unless the program
// started and ended by itself, so a failed start or a death by signal leaves it untouched.
CommandResult run(const std::vector<std::string>& argv) {
    CommandResult result;
    int pipefd[2];
    if (argv.empty() || ::pipe(pipefd) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both standard output and standard error go into the one pipe, so result.output holds them
    // mixed in the order written.
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipefd[0]);
    std::vector<char*> args;
    // These pointers lead into argv's own strings, which outlive the spawn. The cast only suits
    // the signature.
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipefd[1]);
    if (rc == 0) {
        // The pipe is emptied before waitpid: a child with more output than the pipe holds would
        // block on writing while the parent waited for its end.
        char buf[4096];
        ssize_t n;
        while ((n = ::read(pipefd[0], buf, sizeof buf)) > 0)
            result.output.append(buf, static_cast<size_t>(n));
    }
    ::close(pipefd[0]);
    if (rc != 0)
        return result;
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

bool haveProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream ss(path ? path : "/usr/bin:/bin");
    std::string dir;
    // Empty parts of PATH, which a shell reads as the current folder, are passed over.
    while (std::getline(ss, dir, ':'))
        if (!dir.empty() && ::access((fs::path(dir) / name).c_str(), X_OK) == 0)
            return true;
    return false;
}

namespace {

// A "VmName:   N kB" line of /proc/self/status, in bytes.
std::int64_t statusBytes(const std::string& name) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(name + ":", 0) == 0)
            return std::stoll(line.substr(name.size() + 1)) * 1024;
    ADD_FAILURE() << "no " << name << " in /proc/self/status";
    return 0;
}

} // namespace

std::int64_t peakMemoryGrowth(const std::function<void()>& work) {
    // Hands free heap memory back to the system first; otherwise the work could reuse pages
    // already counted in `before`, and its growth would look too small.
    malloc_trim(0);
    // Writing 5 resets the peak, VmHWM, to the present resident size, so that an earlier peak
    // doesn't count. The temporary stream is closed, and so flushed, at the end of this statement.
    // With 50 MiB before and a peak of 80 MiB the result is 30 MiB, even if the work has freed
    // everything by then.
    std::ofstream("/proc/self/clear_refs") << "5";
    const std::int64_t before = statusBytes("VmRSS");
    work();
    return statusBytes("VmHWM") - before;
}

// Returns once every index below count has been handed out and its job is done. Jobs run on
// several threads at once and in no fixed order, so they must guard what they share; an exception
// leaving a job would end the program.
void forEachInParallel(std::size_t count, const std::function<void(std::size_t)>& job) {
    std::atomic<std::size_t> next{0};
    const auto worker = [&] {
        // The atomic increment gives each index to exactly one worker. The counter runs past
        // count, by one for each worker that finds nothing left.
        for (std::size_t i; (i = next++) < count;)
            job(i);
    };
    std::vector<std::thread> threads;
    // The processors this process may run on (taskset, a container's share), not all the machine has.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int usable = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
    // At least one thread and at most four: 16 usable processors give 4, and an unknown number
    // gives 1.
    for (int t = 0; t < std::clamp(usable, 1, 4); ++t)
        threads.emplace_back(worker);
    for (auto& t : threads)
        t.join();
}

const std::string& python() {
    static const std::string path = "/usr/bin/python3";
    return path;
}

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    // Empty lines are dropped, so an empty text gives no names instead of one empty name.
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            out.push_back(line);
    return out;
}

} // namespace

// One interpreter serves all runs, which saves its start-up time but lets the runs share imported
// modules. Results come back in the order of argumentLists, one for each.
std::vector<CommandResult> runPythonScriptForEach(const fs::path& script, const std::vector<std::vector<std::string>>& argumentLists) {
    // Arguments: the script, then per run the number of its arguments and the arguments. Answer per
    // run: "STATUS LENGTH\n" and that many bytes of output.
    std::vector<std::string> argv = {python(), "-c",
                                     "import sys,io,os,runpy,contextlib,traceback\n"
                                     "script=sys.argv[1]\n"
                                     "sys.path.insert(0,os.path.dirname(os.path.abspath(script)))\n"
                                     "rest=sys.argv[2:]\n"
                                     "out=sys.stdout.buffer\n"
                                     "while rest:\n"
                                     "  n=int(rest[0]); args=rest[1:1+n]; rest=rest[1+n:]\n"
                                     "  sys.argv=[script]+args\n"
                                     // A text stream over bytes, as the real one is: scripts reconfigure it.
                                     "  raw=io.BytesIO(); buf=io.TextIOWrapper(raw,encoding='utf-8',errors='surrogateescape',write_through=True); code=0\n"
                                     "  with contextlib.redirect_stdout(buf), contextlib.redirect_stderr(buf):\n"
                                     "    try: runpy.run_path(script, run_name='__main__')\n"
                                     "    except SystemExit as e:\n"
                                     "      if e.code is None: code=0\n"
                                     "      elif isinstance(e.code,int): code=e.code\n"
                                     "      else: print(e.code, file=sys.stderr); code=1\n"
                                     "    except BaseException: traceback.print_exc(); code=1\n"
                                     "  buf.flush(); data=raw.getvalue()\n"
                                     "  out.write(b'%d %d\\n' % (code, len(data)) + data); out.flush()\n",
                                     script.string()};
    // The count in front tells the loop in Python where a run's arguments end: {{"a", "b"}, {}} is
    // passed as 2 a b 0.
    for (const auto& arguments : argumentLists) {
        argv.push_back(std::to_string(arguments.size()));
        argv.insert(argv.end(), arguments.begin(), arguments.end());
    }
    const CommandResult all = run(argv);
    std::vector<CommandResult> results(argumentLists.size());
    std::size_t at = 0;
    for (CommandResult& result : results) {
        // For "0 3\nabc1 0\n" the newline is at 3, so the first output is the 3 bytes from 4,
        // "abc", and the next record starts at 7. Going by length lets the output itself hold
        // newlines.
        const std::size_t end = all.output.find('\n', at);
        int code = -1;
        std::size_t length = 0;
        // The last condition refuses a record whose bytes were cut off, as when the interpreter
        // died while writing.
        if (end == std::string::npos || std::sscanf(all.output.c_str() + at, "%d %zu", &code, &length) != 2 ||
            end + 1 + length > all.output.size()) {
            result.output = "Python gave no answer for this run: " + all.output.substr(std::min(at, all.output.size()));
            // Record borders are lost after a broken answer, so this moves to the end and all
            // later runs get the error text too.
            at = all.output.size();
            continue;
        }
        result.exitCode = code;
        result.output = all.output.substr(end + 1, length);
        at = end + 1 + length;
    }
    return results;
}

std::vector<std::string> zipEntryNames(const fs::path& zip) {
    // One zip in gives one list out, so front() has an element.
    return zipEntryNames(std::vector<fs::path>{zip}).front();
}

std::vector<std::vector<std::string>> zipEntryNames(const std::vector<fs::path>& zips, bool unreadableFails) {
    // One record per zip, ended by a NUL: "+" and its names, or "-" and why it does not read.
    std::vector<std::string> argv = {python(), "-c",
                                     "import sys,zipfile\n"
                                     "for p in sys.argv[1:]:\n"
                                     "  try:\n"
                                     "    z=zipfile.ZipFile(p)\n"
                                     "    bad=z.testzip()\n"
                                     "    r='-bad CRC in '+bad if bad else '+'+'\\n'.join(z.namelist())\n"
                                     "  except Exception as e: r='-'+repr(e)\n"
                                     "  sys.stdout.write(r+'\\0')\n"};
    for (const fs::path& zip : zips)
        argv.push_back(zip.string());
    const CommandResult result = run(argv);
    // Every zip has its slot from the start, so the results keep the order of zips. One that
    // doesn't read keeps an empty list, which looks the same as a zip without entries when
    // unreadableFails is false.
    std::vector<std::vector<std::string>> names(zips.size());
    std::size_t at = 0;
    for (std::size_t i = 0; i < zips.size(); ++i) {
        const std::size_t end = result.output.find('\0', at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "Python's zipfile gave no answer for " << zips[i] << ": " << result.output.substr(at);
            // Without the closing NUL no further record can follow, so one failure is reported and
            // the rest stay empty.
            break;
        }
        const std::string record = result.output.substr(at, end - at);
        at = end + 1;
        if (record.starts_with('+'))
            names[i] = lines(record.substr(1));
        else if (unreadableFails)
            ADD_FAILURE() << zips[i] << " is no whole zip: " << record.substr(1);
    }
    return names;
}

fs::path checkOutputTool() {
    const fs::path corpus = corpusDir();
    // The tool's folder lies beside the corpus folder, hence the step up to the parent.
    const fs::path tool = corpus.empty() ? fs::path() : corpus.parent_path() / "tools" / "check-output";
    std::error_code ec;
    return fs::exists(tool, ec) ? tool : fs::path();
}

// The map is keyed by the path as passed in. It is empty when the tool is missing or no files are
// given, so callers must not take an empty map for a good verdict.
std::map<std::string, std::string> checkOutputs(const std::vector<fs::path>& files) {
    std::map<std::string, std::string> verdicts;
    const fs::path tool = checkOutputTool();
    if (tool.empty() || files.empty())
        return verdicts;
    std::vector<std::string> argv = {python(), tool.string()};
    for (const fs::path& file : files)
        argv.push_back(file.string());
    const std::string output = run(argv).output;
    // One line per file in the order given, "PATH: verdict"; a verdict may run over lines, so it
    // ends where the next file's line starts.
    std::size_t at = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string prefix = files[i].string() + ": ";
        const std::size_t start = output.find(prefix, at);
        if (start == std::string::npos) {
            verdicts[files[i].string()] = "no verdict from the checker: " + output;
            continue;
        }
        // For files a and b and the output "a: bad\nline 2\nb: ok\n", the verdict of a ends before
        // "\nb: " and is "bad\nline 2". The last file's verdict runs to the end of the output.
        std::size_t end = i + 1 < files.size() ? output.find("\n" + files[i + 1].string() + ": ", start) : std::string::npos;
        if (end == std::string::npos)
            end = output.size();
        std::string verdict = output.substr(start + prefix.size(), end - start - prefix.size());
        while (!verdict.empty() && verdict.back() == '\n')
            verdict.pop_back();
        verdicts[files[i].string()] = verdict;
        at = end;
    }
    return verdicts;
}

// Looks only at the folder's direct entries, subfolders among them. A folder that can't be opened
// throws.
bool folderHolds(const fs::path& folder, const std::string& prefix) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            return true;
    return false;
}

// Delivers a signal while an entry with the prefix is present. It gives up with false after 60000
// looks, at least a minute when the entry never appears.
bool signalWhileFolderHolds(int pid, const fs::path& folder, const std::string& prefix, int signal) {
    for (int i = 0; i < 60000; ++i) {
        if (!folderHolds(folder, prefix)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        ::kill(pid, SIGSTOP);
        // The entry may have gone between the first look and the stop, so the stopped process is
        // checked again. If the entry has gone, the process just goes on and the search continues.
        const bool held = folderHolds(folder, prefix);
        if (held)
            ::kill(pid, signal);
        ::kill(pid, SIGCONT);
        if (held)
            return true;
    }
    return false;
}

// Waits up to about two seconds, 200 looks 10 ms apart. A missing stat entry means the process is
// gone; state Z means it has ended but its parent hasn't collected it yet.
bool processEnds(long pid) {
    for (int i = 0; i < 200; ++i) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        // The program's name stands in parentheses and may hold blanks and parentheses itself, so
        // the last ")" is the one to count from: in "812 (a) b) Z 1" the state is two places after
        // it.
        if (!std::getline(stat, line) || line.substr(line.rfind(')') + 2, 1) == "Z")
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace trmtest
