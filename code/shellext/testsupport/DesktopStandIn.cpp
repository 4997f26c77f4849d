// Stands in for the desktop program in the integration tests. It records what it was given in
// the folder $TRM_STANDIN_RECORD: "args" (each argument followed by a NUL), "list" (the bytes of
// the list file after "/files" or "/notes", which it then deletes as the desktop program does)
// and, last, "done". With $TRM_STANDIN_TRUNCATE it first cuts the list's first file to that many
// bytes, as an optimisation in place would shrink it. Then it ends with the status $TRM_STANDIN_EXIT (0 when unset), after sleeping
// $TRM_STANDIN_SLEEP_MS, or by the signal $TRM_STANDIN_SIGNAL.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

int envNumber(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::atoi(value) : 0;
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The first line of a list file (UTF-16LE, lines ended by a line feed), for ASCII paths.
std::string firstListedPath(const std::string& list) {
    std::string path;
    for (std::size_t i = 0; i + 1 < list.size() && list[i] != '\n'; i += 2)
        path.push_back(list[i]);
    return path;
}

} // namespace

int main(int argc, char** argv) {
    const char* record = std::getenv("TRM_STANDIN_RECORD");
    if (record) {
        const fs::path folder(record);
        fs::create_directories(folder);
        std::string args;
        for (int i = 0; i < argc; ++i)
            args.append(argv[i]).push_back('\0');
        writeFile(folder / "args", args);
        for (int i = 1; i + 1 < argc; ++i)
            if (std::string(argv[i]) == "/files" || std::string(argv[i]) == "/notes") {
                std::ifstream in(argv[i + 1], std::ios::binary);
                const std::string list(std::istreambuf_iterator<char>(in), {});
                writeFile(folder / "list", list);
                fs::remove(argv[i + 1]);
                if (std::getenv("TRM_STANDIN_TRUNCATE"))
                    fs::resize_file(firstListedPath(list), static_cast<std::uintmax_t>(envNumber("TRM_STANDIN_TRUNCATE")));
                break;
            }
        writeFile(folder / "done", "");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(envNumber("TRM_STANDIN_SLEEP_MS")));
    if (const int signal = envNumber("TRM_STANDIN_SIGNAL"))
        std::raise(signal);
    return envNumber("TRM_STANDIN_EXIT");
}
