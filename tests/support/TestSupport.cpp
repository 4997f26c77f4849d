#include "TestSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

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
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (extensions.empty() || std::find(extensions.begin(), extensions.end(), ext) != extensions.end())
            files.push_back(entry.path());
    }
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

bool claimUncompressedSize(const fs::path& zip, const std::string& entryName, std::uint32_t size) {
    std::string bytes = readFile(zip);
    auto u16 = [&](std::size_t at) { return std::size_t(std::uint8_t(bytes[at])) | std::size_t(std::uint8_t(bytes[at + 1])) << 8; };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
    };
    bool found = false;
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

CommandResult run(const std::vector<std::string>& argv) {
    CommandResult result;
    int pipefd[2];
    if (argv.empty() || ::pipe(pipefd) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipefd[0]);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipefd[1]);
    if (rc == 0) {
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
    while (std::getline(ss, dir, ':'))
        if (!dir.empty() && ::access((fs::path(dir) / name).c_str(), X_OK) == 0)
            return true;
    return false;
}

void forEachInParallel(std::size_t count, const std::function<void(std::size_t)>& job) {
    std::atomic<std::size_t> next{0};
    const auto worker = [&] {
        for (std::size_t i; (i = next++) < count;)
            job(i);
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < std::max(1u, std::min(4u, std::thread::hardware_concurrency())); ++t)
        threads.emplace_back(worker);
    for (auto& t : threads)
        t.join();
}

std::vector<std::string> zipEntryNames(const std::filesystem::path& zip) {
    const CommandResult result = run({"/usr/bin/python3", "-c",
                                      "import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is None\n"
                                      "print('\\n'.join(z.namelist()))",
                                      zip.string()});
    std::vector<std::string> names;
    if (result.exitCode != 0) {
        ADD_FAILURE() << zip << " is no whole zip: " << result.output;
        return names;
    }
    std::string line;
    for (char c : result.output) {
        if (c != '\n') {
            line += c;
        } else if (!line.empty()) {
            names.push_back(line);
            line.clear();
        }
    }
    return names;
}

bool folderHolds(const fs::path& folder, const std::string& prefix) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            return true;
    return false;
}

bool signalWhileFolderHolds(int pid, const fs::path& folder, const std::string& prefix, int signal) {
    for (int i = 0; i < 60000; ++i) {
        if (!folderHolds(folder, prefix)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        ::kill(pid, SIGSTOP);
        const bool held = folderHolds(folder, prefix);
        if (held)
            ::kill(pid, signal);
        ::kill(pid, SIGCONT);
        if (held)
            return true;
    }
    return false;
}

bool processEnds(long pid) {
    for (int i = 0; i < 200; ++i) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line) || line.substr(line.rfind(')') + 2, 1) == "Z")
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace trmtest
