// Every zip-based file of the shared corpus goes through both zip implementations: it opens, every
// entry extracts, and an archive changed through them (an entry replaced, one renamed, one added)
// reads back in Python's zipfile and unzip with untouched entries byte-identical.
#include <algorithm>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/streams/TempFile.h"
#include "engine/zip/ChilkatZip.h"
#include "engine/zip/LibZip.h"
#include "platform/os/Files.h"
#include "platform/os/Text.h"

namespace {

std::u16string wide(const std::filesystem::path& p) { return os::fromNativePath(p.string()); }
std::string narrow(const std::u16string& s) { return os::utf16ToUtf8(s).value_or("?"); }

bool isAscii(const std::u16string& s) {
    for (char16_t c : s)
        if (c >= 0x80)
            return false;
    return true;
}

std::vector<std::filesystem::path> zipBasedFiles() {
    std::vector<std::filesystem::path> files;
    for (const auto& f : trmtest::corpusFiles("office")) {
        const std::string head = trmtest::readFile(f).substr(0, 4);
        if (head == std::string("PK\x03\x04", 4))
            files.push_back(f);
    }
    for (const auto& f : trmtest::corpusFiles("zip"))
        files.push_back(f);
    return files;
}

std::string check(const std::filesystem::path& original, const std::filesystem::path& changed, const std::u16string& replaced,
                  const std::u16string& renamedOld = {}, const std::u16string& renamedNew = {}) {
    std::vector<std::string> argv = {"python3", (trmtest::sourceDir() / "code/engine/zip/tests/check_changed_zip.py").string(),
                                     original.string(), changed.string(), narrow(replaced), "trimora/added.bin"};
    if (!renamedOld.empty()) {
        argv.push_back(narrow(renamedOld));
        argv.push_back(narrow(renamedNew));
    }
    std::string out = trmtest::run(argv).output;
    const auto unzip = trmtest::run({"unzip", "-tqq", changed.string()});
    if (unzip.exitCode != 0)
        out += "unzip -t: " + unzip.output;
    return out;
}

class ZipCorpusTest : public ::testing::Test {
protected:
    trmtest::TempDir dir;
    void SetUp() override {
        TRM_REQUIRE_CORPUS("office");
        trmtest::writeFile(dir / "replaced.bin", "replaced");
        trmtest::writeFile(dir / "added.bin", "added");
    }
};

TEST_F(ZipCorpusTest, EveryPackageOpensAndChangesThroughTheKit) {
    const auto files = zipBasedFiles();
    ASSERT_GT(files.size(), 50u);
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        const auto copy = dir / "kit.zip";
        std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
        ChilkatZip zip(wide(copy));
        zip.open();
        std::vector<std::u16string> names;
        zip.listEntries(names);
        ASSERT_FALSE(names.empty());
        std::vector<std::u16string> ascii;
        for (const auto& name : names) {
            TempFile target;
            try {
                zip.extractEntry(name, target);
            } catch (const ZeroSizeXMLException&) {
            }
            if (isAscii(name))
                ascii.push_back(name);
        }
        ASSERT_GE(ascii.size(), 1u);
        const std::u16string replaced = ascii[0];
        const std::u16string renamedOld = ascii.size() > 1 ? ascii[1] : u"";
        const std::u16string renamedNew = ascii.size() > 1 ? ascii[1] + u".renamed" : u"";
        zip.open();
        zip.replaceEntry(wide(dir / "replaced.bin"), replaced);
        zip.endChange();
        if (!renamedOld.empty())
            zip.renameEntry(renamedOld, renamedNew);
        zip.addEntry(wide(dir / "added.bin"), u"trimora/added.bin");
        zip.commit(true);
        EXPECT_EQ(check(file, copy, replaced, renamedOld, renamedNew), "OK\n");
    }
}

TEST_F(ZipCorpusTest, EveryPackageOpensAndChangesThroughLibzip) {
    for (const auto& file : zipBasedFiles()) {
        SCOPED_TRACE(file.filename().string());
        const auto copy = dir / "lib.zip";
        std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
        LibZip zip(wide(copy));
        zip.open();
        std::vector<std::u16string> names;
        zip.listEntries(names);
        ASSERT_FALSE(names.empty());
        for (const auto& name : names) {
            TempFile target;
            EXPECT_NO_THROW(zip.extractEntry(name, target)) << narrow(name);
        }
        // Escaped names without "?" are their own raw bytes, so Python names them alike.
        const auto plain = std::find_if(names.begin(), names.end(), [](const std::u16string& n) { return n.find(u'?') == std::u16string::npos; });
        ASSERT_NE(plain, names.end());
        zip.replaceEntry(wide(dir / "replaced.bin"), *plain);
        zip.addEntry(wide(dir / "added.bin"), u"trimora/added.bin");
        zip.commit(true);
        EXPECT_EQ(check(file, copy, *plain), "OK\n");
    }
}

} // namespace
