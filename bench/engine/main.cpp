// Measures the engine on files: one CSV row per file with its detected type, input and output
// sizes, time and outcome. Optimised copies go to the --out folder.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include <unistd.h>

#include "BenchOptions.h"
#include "Isolation.h"
#include "BenchRun.h"
#include "engine/xml/XMLPlatform.h"
#include "settings/constants/StringResources.h"
#include "strings/DesktopStringResources.h"
#include "platform/os/Files.h"
#include "platform/os/LiveTemporary.h"
#include "platform/os/Text.h"
#include "utils/CsvWriter.h"
#include "workflow/optimizer/LibreOfficeWordResaver.h"

namespace fs = std::filesystem;

namespace {

// The defaults and ranges quoted here are repeated by hand from BenchOptions and
// parseBenchOptions; a change there needs one here.
const char kUsage[] =
    "usage: trimora-bench [options] FILE...\n"
    "  --out DIR             write optimised copies into DIR (created when missing)\n"
    "  --isolate             run each file in a child process (crash, time-out, memory limit)\n"
    "  --timeout SECONDS     time-out per file with --isolate (default 120)\n"
    "  --memory MB           address-space limit per file with --isolate (default 2048)\n"
    "  --quality LEVEL       JPEG quality level 1 to 9 (default 7)\n"
    "  --screen WxH          target screen (default 1280x800)\n"
    "  --no-resizing         do not resample pictures\n"
    "  --no-jpeg-conversion  never turn pictures into JPEG\n"
    "  --keep-cropped-areas  do not cut away cropped parts of pictures\n"
    "  --remove-exif         drop the metadata of JPEG files\n"
    "  --flatten             turn embedded objects into their pictures\n"
    "  --as-desktop          skip tagged files and tag results, as the desktop program does\n"
    "  --child FOLDER        (given to the program's own isolated children) measure the one file\n"
    "                        given in FOLDER and write the outcome there\n";

// stol stops at the first character that is no digit, so the length check is what refuses "12x".
// Empty text and numbers too large for a long make stol throw, which also answers false. value may
// already be changed when the answer is false.
bool toInt(const char* text, long& value) {
    try {
        std::size_t used = 0;
        value = std::stol(text, &used);
        return used == std::string(text).size();
    } catch (const std::exception&) {
        return false;
    }
}

// A name in the folder that no earlier file took: "name.jpg", "name (2).jpg", ...
fs::path freshOutputPath(const fs::path& folder, const fs::path& input) {
    // Looks at the disk only, so a name counts as taken once a file is there. A file that produced
    // no output leaves its name free for the next.
    fs::path candidate = folder / input.filename();
    for (int n = 2; fs::exists(candidate); ++n)
        candidate = folder / (input.stem().string() + " (" + std::to_string(n) + ")" + input.extension().string());
    return candidate;
}

std::u16string u16(const std::string& s) { return os::utf8ToUtf16Lenient(s); }

} // namespace

bool parseBenchOptions(int argc, char** argv, BenchOptions& o, int& exitCode) {
    // Set up front so that every error return gives 2; only --help changes it to 0.
    exitCode = 2;
    for (int i = 1; i < argc; ++i) {
        // Remembers where the option begins, since reading its value moves i forward.
        const int first = i;
        const std::string arg = argv[i];
        // Takes the next argument as a number within lo to hi. When it answers false the option's
        // branch is passed over and the argument falls through to the error for options.
        auto value = [&](long& v, long lo, long hi) {
            return i + 1 < argc && toInt(argv[++i], v) && v >= lo && v <= hi;
        };
        long v = 0;
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            exitCode = 0;
            return false;
        } else if (arg == "--out" && i + 1 < argc) {
            o.outFolder = argv[++i];
        } else if (arg == "--isolate") {
            o.isolate = true;
        } else if (arg == "--timeout" && value(v, 1, 86400)) {
            o.timeoutSeconds = int(v);
        } else if (arg == "--memory" && value(v, 64, 1 << 20)) {
            o.memoryLimitMB = v;
        } else if (arg == "--quality" && value(v, 1, 9)) {
            o.jpegQualityLevel = int(v);
        } else if (arg == "--screen" && i + 1 < argc) {
            const std::string s = argv[++i];
            const std::size_t x = s.find('x');
            long w = 0, h = 0;
            // For "1280x800" the x is at index 4, giving "1280" and "800". A second x, as in
            // "1280x800x2", is refused because toInt wants the whole rest to be a number.
            if (x == std::string::npos || !toInt(s.substr(0, x).c_str(), w) || !toInt(s.substr(x + 1).c_str(), h) ||
                w < 1 || h < 1 || w > 100000 || h > 100000) {
                std::cerr << "bad --screen value: " << s << "\n" << kUsage;
                return false;
            }
            o.screenWidth = int(w);
            o.screenHeight = int(h);
        } else if (arg == "--no-resizing") {
            o.allowResizing = false;
        } else if (arg == "--no-jpeg-conversion") {
            o.allowJPEGConversion = false;
        } else if (arg == "--keep-cropped-areas") {
            o.deleteCroppedAreas = false;
        } else if (arg == "--remove-exif") {
            o.removeExif = true;
        } else if (arg == "--flatten") {
            o.flattenEmbeddedObjects = true;
        } else if (arg == "--as-desktop") {
            o.asDesktop = true;
        } else if (arg == "--child" && i + 1 < argc) {
            o.childFolder = argv[++i];
            // Leaves out the insertion below, so --child is not among the options handed on; the
            // parent adds its own.
            continue;
        } else if (arg == "--") {
            // Everything after a bare -- is a file, even a name that starts with dashes.
            for (++i; i < argc; ++i)
                o.files.push_back(argv[i]);
            continue;
        } else if (arg.rfind("--", 0) == 0) {
            // Known options with a missing or out-of-range value end up here as well.
            std::cerr << "unknown or incomplete option: " << arg << "\n" << kUsage;
            return false;
        } else {
            // An argument with a single dash, apart from -h, is taken as a file name.
            o.files.push_back(arg);
            continue;
        }
        // Copies the option with its value: for --quality 5 at positions 2 and 3, first is 2 and i
        // is 3, so both are kept.
        o.optionArguments.insert(o.optionArguments.end(), argv + first, argv + i + 1);
    }
    // A child measures exactly one file, as its folder has room for one result and one outcome.
    if (o.files.empty() || (!o.childFolder.empty() && o.files.size() != 1)) {
        std::cerr << kUsage;
        return false;
    }
    return true;
}

int main(int argc, char** argv) {
    // Stopped from outside (SIGTERM, SIGINT, timeout), it leaves no temporary file or folder.
    os::removeLiveTemporariesOnSignals();
    const XMLPlatformUse xmlPlatform;
    // The outcome column quotes the desktop program's messages.
    setStringResources(std::make_shared<DesktopStringResources>());
    BenchOptions options;
    int exitCode = 0;
    if (!parseBenchOptions(argc, argv, options, exitCode))
        return exitCode;
    // Must come before the rest of the run: the child is given the parent's --isolate and --out
    // too, and returning here keeps it from starting children of its own or creating the output
    // folder.
    if (!options.childFolder.empty())
        return runIsolatedChild(options.childFolder, options.memoryLimitMB, [&](const std::string& to) {
            LibreOfficeWordResaver resaver;
            return optimizeFile(options.files.front(), to, options, resaver);
        });
    // An isolated child is this program again, given the options of this run.
    const std::string program = os::nativePath(os::programFile());
    const auto childArguments = [&](const std::string& file) {
        // file is captured by value because the inner function outlives this call; options and
        // program live as long as main and can be referred to.
        return [&options, &program, file](const std::string& folder) {
            std::vector<std::string> argv{program};
            argv.insert(argv.end(), options.optionArguments.begin(), options.optionArguments.end());
            // The -- keeps a file name that begins with dashes from being read as an option.
            argv.insert(argv.end(), {"--child", folder, "--", file});
            return argv;
        };
    };

    // Without --out the copies go to a scratch folder that is removed at the end.
    fs::path outFolder = options.outFolder;
    const bool scratch = outFolder.empty();
    // The process id keeps runs that are active at the same time in separate folders.
    if (scratch)
        outFolder = fs::temp_directory_path() / ("trimora-bench-" + std::to_string(::getpid()));
    std::error_code ec;
    // A folder that already exists is no error here.
    fs::create_directories(outFolder, ec);
    if (ec) {
        std::cerr << "cannot create " << outFolder << ": " << ec.message() << "\n";
        return 1;
    }
    os::LiveTemporary liveScratch;
    // Only the scratch folder is registered for removal; a folder named with --out belongs to the
    // user and stays.
    if (scratch)
        liveScratch = os::LiveTemporary(os::fromNativePath(outFolder.string()), os::LiveTemporary::Kind::Folder);

    // One LibreOffice profile for every Word re-save of the measurement (with --isolate each child
    // makes its own, in its own folder).
    LibreOfficeWordResaver resaver;
    qvutils::CsvWriter csv(std::cout, {u"path", u"detected type", u"input bytes", u"output bytes", u"milliseconds", u"outcome"});
    for (const std::string& given : options.files) {
        // Whole paths from here on: the Word re-save hands its input to another program.
        std::error_code pathError;
        const fs::path absolute = fs::absolute(given, pathError);
        const std::string file = pathError ? given : absolute.string();
        std::error_code sizeError;
        // Fails for a missing file or a folder. inputBytes then holds no real size, which is why
        // each later use checks sizeError first.
        const auto inputBytes = fs::file_size(file, sizeError);
        int type = 0;
        std::string detectFailure;
        if (!sizeError) {
            try {
                // Caught here so that one unreadable file costs its own row and not the run; type
                // stays 0 then.
                type = detectType(file);
            } catch (const std::exception& e) {
                detectFailure = std::string("failed: ") + e.what();
            }
        }
        Outcome outcome;
        double ms = 0;
        if (sizeError) {
            outcome.text = "failed: " + sizeError.message();
        } else if (!detectFailure.empty()) {
            outcome.text = detectFailure;
        } else if (!hasOptimizer(type) && !isDamaged(file)) {
            // A damaged compound file does not stop here although its type has no optimiser: it
            // goes on to optimizeFile, whose message then fills the outcome.
            outcome.text = "no optimiser for this type";
        } else {
            const fs::path output = freshOutputPath(outFolder, file);
            auto run = [&](const std::string& to) { return optimizeFile(file, to, options, resaver); };
            const auto start = std::chrono::steady_clock::now();
            // The time-out and the memory limit apply to the isolated way only. The time measured
            // there includes starting the child and placing the result.
            outcome = options.isolate ? runIsolated(program, childArguments(file), output.string(), options.timeoutSeconds)
                                      : runGuarded([&] { return run(output.string()); });
            ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
        // Without an output the input size is reported, so that adding up the column gives the
        // size after the run. An unreadable file counts as 0.
        const std::int64_t outputBytes = outcome.outputBytes >= 0 ? outcome.outputBytes : std::int64_t(sizeError ? 0 : inputBytes);
        char msText[32];
        std::snprintf(msText, sizeof msText, "%.1f", ms);
        csv.writeRow({u16(given), u16(typeName(type)), u16(std::to_string(sizeError ? 0 : inputBytes)),
                      u16(std::to_string(outputBytes)), u16(msText), u16(outcome.text)});
        // Each row is out before the next file starts, so an aborted run keeps the rows it
        // finished.
        std::cout.flush();
    }
    if (scratch) {
        liveScratch.release();
        // The error code version does not throw, so a failed removal does not spoil a finished
        // run.
        fs::remove_all(outFolder, ec);
    }
    // Failures of single files show only in their rows; the exit status stays 0.
    return 0;
}
