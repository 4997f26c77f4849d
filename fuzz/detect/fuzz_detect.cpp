// Runs file-type detection on arbitrary bytes, under names that steer the extension-dependent
// probes (encrypted packages, zip archives).
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "engine/detect/DetectFileType.h"
#include "engine/errors/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const char* const extensions[] = {".docx", ".zip", ".bin", ".pptx"};
    const char* ext = extensions[size ? data[size - 1] % 4 : 0];
    std::string path = "/tmp/fuzz_detect_" + std::to_string(getpid()) + ext;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    try {
        DetectFileType detected(std::u16string(path.begin(), path.end()));
        if (detected.getFileType() < 0 || detected.getFileType() > 13) __builtin_trap();
    } catch (const Exception&) {
        // only the sharing violation may leave, and nothing else holds the file
        __builtin_trap();
    }
    std::remove(path.c_str());
    return 0;
}
