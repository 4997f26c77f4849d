// Stands in for the desktop program in the integration tests. It records what it was given in
// the folder $TRM_STANDIN_RECORD: "args" (each argument followed by a NUL), "list" (the bytes of
// the list file after "/files", "/notes", "/outlook" or "/outlookEnhancedIntegration"; the first
// two it then deletes as the desktop program does, Outlook's stays for the add-in to read back)
// and, last, "done". With $TRM_STANDIN_TRUNCATE it first cuts the list's first file to that many
// bytes, as an optimisation in place would shrink it. In Outlook's form (the zip target first,
// "ENDINPUT" last) $TRM_STANDIN_ZIP writes the zip target and appends the last
// $TRM_STANDIN_UNZIPPED listed files as left out of the zip. Then it ends with the status
// $TRM_STANDIN_EXIT (0 when unset), after sleeping $TRM_STANDIN_SLEEP_MS, or by the signal
// $TRM_STANDIN_SIGNAL.
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

int envNumber(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::atoi(value) : 0;
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The lines of a list file (UTF-16LE, lines ended by a line feed), for ASCII paths.
std::vector<std::string> listLines(const std::string& list) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i + 1 < list.size(); i += 2) {
        if (list[i] == '\n')
            lines.emplace_back();
        else
            lines.back().push_back(list[i]);
    }
    lines.pop_back();
    return lines;
}

std::string utf16Line(const std::string& ascii) {
    std::string bytes;
    for (const char c : ascii + "\n")
        bytes.append({c, '\0'});
    return bytes;
}

// Outlook's form: the zip written, the unzipped files reported after "ENDINPUT".
void zipAsOutlook(const std::string& listFile, const std::vector<std::string>& lines) {
    if (lines.size() < 2 || lines.front() == "NOCOMPRESSION")
        return;
    writeFile(lines.front(), "zip of the attachments");
    const std::size_t files = lines.size() - 2;
    const std::size_t unzipped = std::min<std::size_t>(static_cast<std::size_t>(envNumber("TRM_STANDIN_UNZIPPED")), files);
    std::ofstream out(listFile, std::ios::binary | std::ios::app);
    for (std::size_t i = files + 1 - unzipped; i <= files; ++i)
        out << utf16Line(lines[i]);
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
        for (int i = 1; i + 1 < argc; ++i) {
            const std::string launch(argv[i]);
            const bool outlook = launch == "/outlook" || launch == "/outlookEnhancedIntegration";
            if (!outlook && launch != "/files" && launch != "/notes")
                continue;
            std::ifstream in(argv[i + 1], std::ios::binary);
            const std::string list(std::istreambuf_iterator<char>(in), {});
            writeFile(folder / "list", list);
            const std::vector<std::string> lines = listLines(list);
            if (!outlook)
                fs::remove(argv[i + 1]);
            const std::size_t first = outlook ? 1 : 0;
            if (std::getenv("TRM_STANDIN_TRUNCATE") && lines.size() > first)
                fs::resize_file(lines[first], static_cast<std::uintmax_t>(envNumber("TRM_STANDIN_TRUNCATE")));
            if (outlook && std::getenv("TRM_STANDIN_ZIP"))
                zipAsOutlook(argv[i + 1], lines);
            break;
        }
        writeFile(folder / "done", "");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(envNumber("TRM_STANDIN_SLEEP_MS")));
    if (const int signal = envNumber("TRM_STANDIN_SIGNAL"))
        std::raise(signal);
    return envNumber("TRM_STANDIN_EXIT");
}
