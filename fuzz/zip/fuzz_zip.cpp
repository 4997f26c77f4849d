// Opens, checks and reads an archive of arbitrary bytes through the zip kit, the kit-backed zip
// (as a package to optimise), the libzip-backed zip and the format fixer. Seeds: fuzz/zip/seeds.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/streams/TempFile.h"
#include "engine/zip/ChilkatZip.h"
#include "engine/zip/LibZip.h"
#include "engine/zip/ZipFormatFixer.h"
#include "platform/os/Files.h"
#include "platform/zipkit/Archive.h"

namespace {

// The path comes back even when the file could not be opened, so the callers need no failure case.
std::u16string writeInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const std::u16string path = os::tempDirectory() + os::fromNativePath(name);
    std::FILE* f = os::openFile(path, "wb");
    if (f) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string tag = "fuzz-zip-" + std::to_string(getpid());
    const std::u16string path = writeInput(tag + ".zip", data, size);

    {
        // The block ends the archive's life before the other readers open the same path.
        zipkit::Archive zip;
        // 1 << 20 is 1 MiB for an entry. Together with the 64-entry cap below it bounds the work
        // one input can cause.
        zip.setMaxEntrySize(1 << 20);
        if (zip.open(path)) {
            zip.verifyLocalHeaders();
            zip.firstDuplicateName(true);
            zip.totalUncompressedSize();
            for (std::size_t i = 0; i < zip.entryCount() && i < 64; ++i) {
                zip.findEntry(zip.entryName(i));
                // The name is the input's own, so the pattern is partly arbitrary too.
                zip.firstMatchingEntry(u"*" + zip.entryName(i) + u"*");
                std::uint64_t total = 0;
                // The callback answers false once the running total reaches 4 MiB, counting the
                // piece just handed over.
                zip.inflate(i, [&total](const char*, std::size_t n) { return (total += n) < (4u << 20); });
            }
        }
    }
    try {
        ChilkatZip zip(path);
        // The expansion budget is drawn from the input's size and is set before the archive is
        // opened.
        zip.requireSoundPackage(ExpansionBudget(size));
        zip.open();
        std::vector<std::u16string> names;
        zip.listEntries(names);
        for (std::size_t i = 0; i < names.size() && i < 16; ++i) {
            TempFile target;
            // Caught for each entry, so one that can't be extracted doesn't keep the following
            // ones from being tried.
            try {
                zip.extractEntry(names[i], target);
            } catch (const Exception&) {
            }
        }
        zip.exists(u"word/document*.xml");
    } catch (const Exception&) {
    }
    try {
        // The same steps as above on the other implementation, so both see the same bytes.
        LibZip zip(path);
        zip.open();
        std::vector<std::u16string> names;
        zip.listEntries(names);
        for (std::size_t i = 0; i < names.size() && i < 16; ++i) {
            TempFile target;
            try {
                zip.extractEntry(names[i], target);
            } catch (const Exception&) {
            }
        }
    } catch (const Exception&) {
    }
    try {
        // Comes after the readers, so they have seen the input as it was, whatever the fixer does
        // to the file.
        ZipFormatFixer(path).fix();
    } catch (const Exception&) {
    }
    os::deleteFile(path);
    return 0;
}
