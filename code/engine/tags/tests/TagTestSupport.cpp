/*
 * Builds the small files the tag tests work on and lists their properties through Python scripts
 * that share no code with the engine. Compound files are made with the storage library, packages
 * with Python's zipfile, and custom properties are set through the engine's own classes. The
 * property functions run a script from the docprops fixtures and split its output into lines.
 * Helpers that use ASSERT leave only themselves on failure, so the calling test runs on with the
 * failure recorded.
 */
#include "TagTestSupport.h"

#include "engine/docprops/CustomProperties.h"
#include "engine/zip/ChilkatZip.h"
#include "platform/olestorage/Storage.h"
#include "platform/os/Files.h"
#include "platform/os/Text.h"

namespace tagtest {

std::u16string wide(const std::filesystem::path& p) { return os::fromNativePath(p.string()); }
// Text that cannot be converted becomes "?", so a bad string shows in a comparison instead of
// stopping the test.
std::string narrow(const std::u16string& s) { return os::utf16ToUtf8(s).value_or("?"); }

void makeCompoundFile(const std::filesystem::path& path, const std::map<std::u16string, std::string>& streams) {
    using namespace olestorage;
    StoragePtr root;
    // STGM_CREATE replaces a file already at this path.
    ASSERT_EQ(createStorage(wide(path), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, root), S_OK);
    for (const auto& [name, bytes] : streams) {
        // Lives for one pass of the loop, so each stream is let go before the root is committed.
        StreamPtr s;
        ASSERT_EQ(root->createStream(name, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, s), S_OK);
        std::uint32_t written = 0;
        ASSERT_EQ(s->write(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &written), S_OK);
    }
    ASSERT_EQ(root->commit(), S_OK);
}

void setCustomProperties(const std::filesystem::path& path,
                         const std::vector<std::array<std::u16string, 3>>& properties) {
    ChilkatZip zip(wide(path));
    CustomProperties props(zip);
    for (const auto& [name, type, value] : properties) {
        auto p = props.get(name);
        p->type = type;
        p->value = value;
    }
    // The order matters: save puts the properties into the zip object, and commit then writes the
    // zip to disk.
    props.save();
    zip.commit(true);
}

// Python sees the path as sys.argv[1] and the entries as name and text pairs from index 2 on,
// hence the step of 2. The map hands them over sorted by name, which puts "[Content_Types].xml"
// ahead of "_rels/.rels" and "word/document.xml". Texts travel as command line arguments, so they
// cannot hold zero bytes.
void makePackage(const std::filesystem::path& path, const std::map<std::string, std::string>& entries) {
    std::vector<std::string> argv = {trmtest::python(), "-c",
                                     "import sys,zipfile\n"
                                     "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                     "    for i in range(2, len(sys.argv), 2):\n"
                                     "        z.writestr(sys.argv[i], sys.argv[i + 1])\n",
                                     path.string()};
    for (const auto& [name, text] : entries) {
        argv.push_back(name);
        argv.push_back(text);
    }
    auto r = trmtest::run(argv);
    ASSERT_EQ(r.exitCode, 0) << r.output;
}

// The first Id becomes the officeDocument relationship and later ones get the extended-properties
// type. Targets repeat after three: Ids 0 to 3 point to word/document.xml, docProps/core.xml,
// docProps/app.xml and word/document.xml again. The docProps targets are only named, as the
// returned map has no such entries.
std::map<std::string, std::string> minimalPackage(const std::vector<std::string>& relationshipIds) {
    std::string rels = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    const char* targets[] = {"word/document.xml", "docProps/core.xml", "docProps/app.xml"};
    for (std::size_t i = 0; i < relationshipIds.size(); ++i)
        rels += "<Relationship Id=\"" + relationshipIds[i] +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" +
                (i == 0 ? "officeDocument" : "extended-properties") + "\" Target=\"" + targets[i % 3] + "\"/>";
    rels += "</Relationships>";
    return {
        {"[Content_Types].xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/word/document.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
         "</Types>"},
        {"_rels/.rels", rels},
        {"word/document.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
         "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
         "<w:body><w:p><w:r><w:t>Hello</w:t></w:r></w:p></w:body></w:document>"},
    };
}

namespace {

// A newline ends a line and does not start another, so "a\n\nb\n" gives "a", an empty line and
// "b", and empty text gives no lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::filesystem::path reader(const char* script) {
    return trmtest::sourceDir() / "code/engine/docprops/tests/fixtures" / script;
}

// With readable given, the exit code goes there and the caller decides; without it, a non-zero
// code fails the test. The output is returned in both cases, so a script's complaint reaches the
// caller as lines.
std::vector<std::string> runScript(const char* script, const std::filesystem::path& path, bool* readable = nullptr) {
    auto r = trmtest::run({trmtest::python(), reader(script).string(), path.string()});
    if (readable)
        *readable = r.exitCode == 0;
    else
        EXPECT_EQ(r.exitCode, 0) << r.output;
    return lines(r.output);
}

} // namespace

std::vector<std::string> userPropertiesByPython(const std::filesystem::path& path, bool* readable) {
    return runScript("read_user_properties.py", path, readable);
}

std::vector<std::string> customPropertiesByPython(const std::filesystem::path& path) {
    return runScript("read_custom_properties.py", path);
}

std::vector<PropertyListing> propertiesByPython(const std::vector<std::filesystem::path>& paths, bool compound) {
    std::vector<std::vector<std::string>> argumentLists;
    for (const auto& path : paths)
        argumentLists.push_back({path.string()});
    // Results are matched to paths by position alone, so the order of the argument lists must be
    // that of the paths.
    const auto results = trmtest::runPythonScriptForEach(
        reader(compound ? "read_user_properties.py" : "read_custom_properties.py"), argumentLists);
    std::vector<PropertyListing> listings;
    for (const auto& result : results)
        listings.push_back({result.exitCode == 0, lines(result.output)});
    return listings;
}

} // namespace tagtest
