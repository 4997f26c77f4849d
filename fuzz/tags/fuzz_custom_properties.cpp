// Puts arbitrary bytes into a package as docProps/custom.xml, reads the tag from it, writes a tag
// and reads it back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "engine/errors/Exception.h"
#include "engine/tags/FileTagOOXML.h"
#include "engine/xml/XMLPlatform.h"
#include "engine/zip/ZipWriter.h"

namespace {

// The process id keeps parallel jobs apart. Within one process the names stay the same, so each
// input overwrites the files of the one before.
std::string tempPath(const char* name) { return "/tmp/fuzz_custom_properties_" + std::to_string(getpid()) + name; }
// Widens byte by byte, which is right only for ASCII; the paths tempPath makes are ASCII.
std::u16string wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The file is closed even after a short write, because fclose stands first in the condition. Its
// result counts too: buffered bytes may reach the disk, or fail to, only then.
bool writeFile(const std::string& path, std::string_view bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// Passed on as a string_view, whose length stops at the terminating NUL, so the NUL never gets
// into the part.
const char kContentTypes[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
const char kRels[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/></Relationships>";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Made on the first input and kept for the rest of the process, so later inputs skip the
    // set-up.
    static XMLPlatformUse platform;
    static const std::string types = tempPath(".types"), rels = tempPath(".rels"), custom = tempPath(".custom"),
                             package = tempPath(".docx");
    if (!writeFile(types, kContentTypes) || !writeFile(rels, kRels) ||
        !writeFile(custom, std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    ZipWriter::Handle* zip = ZipWriter::create(wide(package), "");
    if (!zip)
        return 0;
    ZipWriter::addFile(zip, u"[Content_Types].xml", wide(types));
    ZipWriter::addFile(zip, u"_rels/.rels", wide(rels));
    ZipWriter::addFile(zip, u"docProps/custom.xml", wide(custom));
    if (ZipWriter::close(zip) != ZipWriter::ResultOk)
        return 0;

    // The getters run before the setters, so they answer from the fuzzed part and not from values
    // set here.
    try {
        FileTagOOXML tag(wide(package));
        IFileTag::VersionInfo version;
        IFileTag::SettingsInfo settings;
        IFileTag::LastOptimizedSize recorded;
        tag.getVersionInfo(version);
        tag.getSettingsInfo(settings);
        tag.getLastOptimizedSize(recorded);
        tag.setVersionInfo({9, 1, 4, false});
        tag.setLastOptimizedSize({static_cast<std::int64_t>(size)});
        tag.write();
        // A second object has to take the version from the package on disk, so the check covers
        // what write() stored and not what the first object still holds. A mismatch aborts, which
        // the catch below can't swallow as it would an exception.
        FileTagOOXML back(wide(package));
        if (!back.getVersionInfo(version) || version != IFileTag::VersionInfo{9, 1, 4, false})
            std::abort();
    } catch (const Exception&) {
        // A part that is not well-formed is a failure of that file.
    }
    return 0;
}
