// Real-world compound files: every one opens, and a copy made element by element through the
// layer reads back in olefile with the same storages, CLSIDs, stream names and bytes. Damaged
// files are refused with an error result or read; never a crash or a hang.
#include <map>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/olestorage/PropertySet.h"
#include "platform/olestorage/Storage.h"
#include "platform/os/Files.h"

using namespace olestorage;

namespace {

std::u16string wide(const std::filesystem::path& p) { return os::fromNativePath(p.string()); }

// Files are chosen by their signature, not their extension, so other formats in the same corpus
// folder are left out.
std::vector<std::filesystem::path> compoundFiles(const std::string& sub) {
    std::vector<std::filesystem::path> out;
    for (const auto& p : trmtest::corpusFiles(sub))
        if (hasStorageSignature(wide(p)))
            out.push_back(p);
    return out;
}

// Rebuilds a file through the public calls: the root's elements are passed over one by one under
// their own names, then copyTo runs on the root itself, and the commit's result is the function's
// result. The first failure ends the copy and is returned, which may leave a partly filled target
// behind.
HRESULT copyWhole(const std::filesystem::path& from, const std::filesystem::path& to) {
    StoragePtr in, out;
    if (HRESULT hr = openStorage(wide(from), STGM_READ | STGM_SHARE_DENY_WRITE, in); hr != S_OK)
        return hr;
    if (HRESULT hr = createStorage(wide(to), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, out); hr != S_OK)
        return hr;
    std::unique_ptr<ElementEnumerator> list;
    if (HRESULT hr = in->enumElements(list); hr != S_OK)
        return hr;
    StatInfo item;
    while (list->next(item) == S_OK)
        if (HRESULT hr = in->moveElementTo(item.name, *out, item.name, true); hr != S_OK)
            return hr;
    if (HRESULT hr = in->copyTo(*out, true, true); hr != S_OK)
        return hr;
    return out->commit(STGC_CONSOLIDATE);
}

// olefile's listing of each file, by path.
std::map<std::string, std::string> oleListings(const std::vector<std::string>& paths) {
    // All paths go to a single run of the script, so Python starts once however many files there
    // are.
    std::vector<std::string> argv{trmtest::python(),
                                  (trmtest::sourceDir() / "code/platform/olestorage/tests/ole_listing.py").string()};
    argv.insert(argv.end(), paths.begin(), paths.end());
    auto result = trmtest::run(argv);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::map<std::string, std::string> out;
    std::string current;
    std::size_t pos = 0;
    // A line "== path" opens a file's section and the lines after it are gathered under that path.
    // "== a.doc", then "stream X", gives out["a.doc"] = "stream X\n". A last line without a
    // newline is taken too: end becomes the output's size, and pos then steps past it and ends the
    // loop.
    while (pos < result.output.size()) {
        std::size_t end = result.output.find('\n', pos);
        if (end == std::string::npos)
            end = result.output.size();
        std::string line = result.output.substr(pos, end - pos);
        pos = end + 1;
        if (line.rfind("== ", 0) == 0)
            current = line.substr(3);
        else
            out[current] += line + "\n";
    }
    return out;
}

TEST(CompoundFileCorpus, CopiesReadBackInOlefileWithTheSameContent) {
    TRM_REQUIRE_CORPUS("office");
    auto files = compoundFiles("office");
    // An empty selection would let the loops below pass without testing a single file.
    ASSERT_FALSE(files.empty());
    trmtest::TempDir dir;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < files.size(); ++i) {
        auto copy = dir / ("copy" + std::to_string(i) + ".bin");
        ASSERT_EQ(copyWhole(files[i], copy), S_OK) << files[i];
        // Originals and copies alternate, so an even index is an original and the next odd one its
        // copy. The comparison below steps by two and relies on this.
        paths.push_back(files[i].string());
        paths.push_back(copy.string());
    }
    auto listings = oleListings(paths);
    for (std::size_t i = 0; i < paths.size(); i += 2) {
        // The reference stays valid although the lookup of the copy may insert into the map, since
        // std::map doesn't move its elements.
        const std::string& original = listings[paths[i]];
        // Two empty or two failed listings would also be equal. The original must therefore list
        // without an error and show at least one stream before the comparison means anything.
        EXPECT_EQ(original.find("error"), std::string::npos) << paths[i] << "\n" << original;
        EXPECT_NE(original.find("stream "), std::string::npos) << paths[i];
        EXPECT_EQ(listings[paths[i + 1]], original) << paths[i];
    }
}

// Reads every stream of a storage to its end, following sub-storages; returns the first error.
HRESULT readEverything(Storage& storage, int depth = 0) {
    std::unique_ptr<ElementEnumerator> list;
    if (HRESULT hr = storage.enumElements(list); hr != S_OK)
        return hr;
    StatInfo item;
    // An error in one element doesn't stop the walk. Its siblings are still read, so a damaged
    // file is exercised as far as possible, and the first error is what the caller gets.
    HRESULT first = S_OK;
    std::vector<char> buffer(1 << 16);
    while (list->next(item) == S_OK) {
        HRESULT hr;
        if (item.type == ElementType::Stream) {
            StreamPtr s;
            hr = storage.openStream(item.name, STGM_READ | STGM_SHARE_EXCLUSIVE, s);
            std::uint64_t total = 0;
            // Starts at 1 so that the loop is entered. It ends at a read that gives zero bytes or
            // at an error; a stream of 65536 bytes takes one full read and then one empty read.
            std::uint32_t got = 1;
            while (hr == S_OK && got > 0) {
                hr = s->read(buffer.data(), static_cast<std::uint32_t>(buffer.size()), &got);
                total += got;
            }
            // The length is compared only after a clean read to the end. A failed stream is
            // reported through the result instead.
            if (hr == S_OK) {
                EXPECT_EQ(total, item.size);
            }
        } else {
            StoragePtr sub;
            hr = storage.openStorage(item.name, STGM_READ | STGM_SHARE_EXCLUSIVE, sub);
            if (hr == S_OK)
                hr = readEverything(*sub, depth + 1);
        }
        if (first == S_OK)
            first = hr;
    }
    return first;
}

TEST(CompoundFileCorpus, DamagedFilesAreRefusedOrRead) {
    TRM_REQUIRE_CORPUS("malformed");
    trmtest::TempDir dir;
    for (const auto& file : compoundFiles("malformed")) {
        SCOPED_TRACE(file.string());
        StoragePtr in;
        HRESULT hr = openStorage(wide(file), STGM_READ | STGM_SHARE_DENY_WRITE, in);
        if (hr != S_OK) {
            // A refusal has to be a real failure code, which is negative as an HRESULT. S_FALSE is
            // not S_OK either, but it is positive and fails here.
            EXPECT_LT(hr, 0);
            continue;
        }
        HRESULT read = readEverything(*in);
        EXPECT_TRUE(read == S_OK || read < 0);
        // The first handle is released before copyWhole opens the same file again.
        in.reset();
        // Each round uses the same target name; STGM_CREATE in copyWhole lets the new copy take
        // the place of the last one.
        HRESULT copied = copyWhole(file, dir / "copy.bin");
        EXPECT_TRUE(copied == S_OK || copied < 0);
    }
}

TEST(CompoundFileCorpus, EveryOfficeFileReadsCompletely) {
    TRM_REQUIRE_CORPUS("office");
    for (const auto& file : compoundFiles("office")) {
        StoragePtr in;
        ASSERT_EQ(openStorage(wide(file), STGM_READ | STGM_SHARE_DENY_WRITE, in), S_OK) << file;
        EXPECT_EQ(readEverything(*in), S_OK) << file;
    }
}

// olefile's listing of the user-defined properties of each file, with one start of Python.
std::vector<std::string> userProperties(const std::vector<std::filesystem::path>& files) {
    // One argument list per file, in the order given. The results are matched by index, and the
    // caller pairs before[i] with after[i] on the same basis.
    std::vector<std::vector<std::string>> argumentLists;
    for (const auto& file : files)
        argumentLists.push_back({file.string()});
    std::vector<std::string> listings;
    const auto results = trmtest::runPythonScriptForEach(
        trmtest::sourceDir() / "code/platform/olestorage/tests/user_properties.py", argumentLists);
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(results[i].exitCode, 0) << files[i] << results[i].output;
        listings.push_back(results[i].output);
    }
    return listings;
}

// The tag properties written into real documents: olefile sees them, and every document summary
// property and every other user-defined property reads as before.
TEST(CompoundFileCorpus, TagPropertiesInRealDocumentsKeepTheOtherProperties) {
    TRM_REQUIRE_CORPUS("office");
    trmtest::TempDir dir;
    std::vector<std::filesystem::path> originals, copies;
    int attempts = 0;
    for (const auto& file : compoundFiles("office")) {
        SCOPED_TRACE(file.string());
        StoragePtr root;
        ASSERT_EQ(openStorage(wide(file), STGM_READ | STGM_SHARE_DENY_WRITE, root), S_OK);
        StreamPtr probe;
        bool hasSummary = root->openStream(u"\u0005DocumentSummaryInformation", STGM_READ | STGM_SHARE_EXCLUSIVE, probe) == S_OK;
        // The stream and then its storage are let go before the file is copied. Files without the
        // summary stream are skipped, since they have no properties to keep.
        probe.reset();
        root.reset();
        if (!hasSummary)
            continue;
        // The number rises for each copy made, including those dropped below when the set is
        // refused. Names stay unique but needn't match the index in copies.
        auto copy = dir / (std::to_string(attempts++) + ".bin");
        std::filesystem::copy_file(file, copy);
        {
            StoragePtr rw;
            ASSERT_EQ(openStorage(wide(copy), STGM_READWRITE | STGM_SHARE_EXCLUSIVE, rw), S_OK);
            std::unique_ptr<UserDefinedProperties> props;
            HRESULT opened = UserDefinedProperties::create(rw, props);
            // A set whose sections overlap or run past the stream is refused, not rewritten.
            if (opened == STG_E_INVALIDHEADER)
                continue;
            ASSERT_EQ(opened, S_OK);
            ASSERT_EQ(props->write(u"QVTAG", PropertyValue::blob(std::string("\x01\x02\x91\x40", 4))), S_OK);
            ASSERT_EQ(props->write(u"QVTAG2", PropertyValue::lpstr("01029140")), S_OK);
            // The property set is committed before the storage that holds it, so that the
            // storage's commit can take in the new set. The block's end then closes the file
            // before olefile reads it.
            ASSERT_EQ(props->commit(), S_OK);
            ASSERT_EQ(rw->commit(STGC_CONSOLIDATE), S_OK);
        }
        // Reached only when both tags were written, which keeps the two lists the same length and
        // in step.
        originals.push_back(file);
        copies.push_back(copy);
    }
    const auto before = userProperties(originals), after = userProperties(copies);
    for (std::size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE(originals[i].string());
        std::size_t line = 0;
        // Each line of the old listing must occur somewhere in the new one; its place may differ.
        // The newline is part of the search, so "user A 1" isn't found inside "user A 12".
        while (line < before[i].size()) {
            std::size_t end = before[i].find('\n', line);
            EXPECT_NE(after[i].find(before[i].substr(line, end - line + 1)), std::string::npos) << before[i].substr(line, end - line);
            line = end + 1;
        }
        // The last byte, 0x40, is printable, so Python shows it as "@" and not as an escape.
        EXPECT_NE(after[i].find("user QVTAG b'\\x01\\x02\\x91@'\n"), std::string::npos) << after[i];
        EXPECT_NE(after[i].find("user QVTAG2 b'01029140'\n"), std::string::npos) << after[i];
    }
    // With no document changed, the loop above would have checked nothing.
    EXPECT_GT(copies.size(), 0u);
}

} // namespace
