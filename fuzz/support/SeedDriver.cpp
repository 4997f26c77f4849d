// Stands in for libFuzzer where it is absent (g++ builds): runs the harness once on empty input and
// once on every file named, or found in a folder named, on the command line, so that each harness
// builds and runs over its seeds as a test in every build.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

// Runs the harness on a buffer of exactly the input's size, as libFuzzer does, so that a read past
// its end is caught by the sanitizers.
void run(const char* bytes, std::size_t size) {
    const std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[size]);
    std::copy(bytes, bytes + size, data.get());
    LLVMFuzzerTestOneInput(data.get(), size);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> seeds;
    for (int i = 1; i < argc; ++i) {
        const fs::path arg(argv[i]);
        std::error_code error;
        if (fs::is_directory(arg, error)) {
            for (const auto& entry : fs::recursive_directory_iterator(arg))
                if (entry.is_regular_file())
                    seeds.push_back(entry.path());
        } else if (fs::is_regular_file(arg, error)) {
            seeds.push_back(arg);
        } else {
            std::fprintf(stderr, "no such seed file or folder: %s\n", argv[i]);
            return 2;
        }
    }
    std::sort(seeds.begin(), seeds.end());

    run(nullptr, 0);
    for (const fs::path& seed : seeds) {
        std::ifstream in(seed, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (in.bad()) {
            std::fprintf(stderr, "cannot read %s\n", seed.c_str());
            return 2;
        }
        // Named first, so that the seed that crashes is the last one in the test's output.
        std::printf("%s\n", seed.c_str());
        std::fflush(stdout);
        run(bytes.data(), bytes.size());
    }
    std::printf("%zu seed files and the empty input ran\n", seeds.size());
    return 0;
}
