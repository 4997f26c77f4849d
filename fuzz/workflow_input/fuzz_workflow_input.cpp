// The desktop program's outside input: arbitrary bytes as a list file (UTF-16LE) and as a
// command line. A list is read whole or refused with ListFileException; a command line always
// splits into no more tokens than it has characters.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "utils/TextConversion.h"
#include "workflow/commandline/CommandLine.h"
#include "workflow/filelist/ListFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const CommandLine line(qvutils::fromUTF16LE(bytes));
    if (line.switches().size() + line.fileArguments().size() > line.fullText().size())
        __builtin_trap();
    for (const auto& s : line.switches())
        if (!isKnownSwitch(s))
            __builtin_trap();

    const std::string path = "/tmp/fuzz_list_" + std::to_string(getpid()) + ".lst";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    try {
        const auto lines = readListFile(qvutils::fromUTF8(path));
        for (const auto& l : lines)
            if (l == kEndInput || l.size() > kMaxListFileLineLength || l.find(u'\n') != std::u16string::npos)
                __builtin_trap();
    } catch (const ListFileException&) {
    }
    std::remove(path.c_str());
    return 0;
}
