// Stands in for the desktop program in the integration tests. It records what it was given in
// the folder $TRM_STANDIN_RECORD: "args" (each argument followed by a NUL), "list" (the bytes of
// the list file after "/files", which it then deletes as the desktop program does) and, last,
// "done". Then it ends with the status $TRM_STANDIN_EXIT (0 when unset), after sleeping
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
            if (std::string(argv[i]) == "/files") {
                std::ifstream in(argv[i + 1], std::ios::binary);
                writeFile(folder / "list", std::string(std::istreambuf_iterator<char>(in), {}));
                fs::remove(argv[i + 1]);
                break;
            }
        writeFile(folder / "done", "");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(envNumber("TRM_STANDIN_SLEEP_MS")));
    if (const int signal = envNumber("TRM_STANDIN_SIGNAL"))
        std::raise(signal);
    return envNumber("TRM_STANDIN_EXIT");
}
