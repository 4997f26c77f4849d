// Every zip-based file of the shared corpus goes through both zip implementations: it opens, every
// entry extracts, and an archive changed through them (an entry replaced, one renamed, one added)
// reads back in Python's zipfile and unzip with untouched entries byte-identical.
#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/streams/TempFile.h"
#include "engine/zip/ChilkatZip.h"
#include "engine/zip/LibZip.h"
#include "platform/os/Files.h"
#include "platform/os/Text.h"

namespace {

std::u16string wide(const std::filesystem::path& p) { return os::fromNativePath(p.string()); }
// A name that utf16ToUtf8 has no value for turns into "?", so it can still be printed in a failure
// message.
std::string narrow(const std::u16string& s) { return os::utf16ToUtf8(s).value_or("?"); }

bool isAscii(const std::u16string& s) {
    for (char16_t c : s)
        if (c >= 0x80)
            return false;
    return true;
}

// The buffer starts as zeros, so a file shorter than four bytes, or one that cannot be read,
// compares unequal and needs no check of its own. The explicit length 4 on both sides makes it a
// comparison of bytes. An archive without entries starts with its end record instead and does not
// match.
bool startsAsZip(const std::filesystem::path& file) {
    char head[4] = {};
    std::ifstream(file, std::ios::binary).read(head, sizeof head);
    return std::string(head, sizeof head) == std::string("PK\x03\x04", 4);
}

// The office folder is filtered by content because a document there need not be a package. Files
// of the zip folder are taken without the check, so an archive with data in front of its first
// header stays in.
std::vector<std::filesystem::path> zipBasedFiles() {
    std::vector<std::filesystem::path> files;
    for (const auto& f : trmtest::corpusFiles("office"))
        if (startsAsZip(f))
            files.push_back(f);
    for (const auto& f : trmtest::corpusFiles("zip"))
        files.push_back(f);
    return files;
}

// What check_changed_zip.py asks of one changed archive: the original, the copy, the replaced
// name, the added name and, when one was renamed, its old and new name.
struct Change {
    std::filesystem::path original;
    std::filesystem::path changed;
    // The order is fixed, as the script gets them by position: four strings without a rename, six
    // with one.
    std::vector<std::string> arguments;
};

// An empty renamedOld means nothing was renamed. The added name is written out here, so it has to
// stay the same as the one both tests pass to addEntry.
Change change(const std::filesystem::path& original, const std::filesystem::path& changed, const std::u16string& replaced,
              const std::u16string& renamedOld = {}, const std::u16string& renamedNew = {}) {
    Change c{original, changed, {original.string(), changed.string(), narrow(replaced), "trimora/added.bin"}};
    if (!renamedOld.empty()) {
        c.arguments.push_back(narrow(renamedOld));
        c.arguments.push_back(narrow(renamedNew));
    }
    return c;
}

// Every changed archive against its original in Python's zipfile (one start for all) and unzip.
void expectChangesRead(const std::vector<Change>& changes) {
    std::vector<std::vector<std::string>> argumentLists;
    for (const Change& c : changes)
        argumentLists.push_back(c.arguments);
    // The lists keep the order of the changes, which is what lets checked[i] be read as the
    // verdict on changes[i] below.
    const auto checked = trmtest::runPythonScriptForEach(trmtest::sourceDir() / "code/engine/zip/tests/check_changed_zip.py",
                                                         argumentLists);
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(changes[i].original.filename().string());
        EXPECT_EQ(checked[i].output, "OK\n");
        // Besides the Python check, unzip tests the CRC of each entry. It prints next to nothing
        // with -qq, so what output there is explains a failure.
        const auto unzip = trmtest::run({"unzip", "-tqq", changes[i].changed.string()});
        EXPECT_EQ(unzip.exitCode, 0) << "unzip -t: " << unzip.output;
    }
}

class ZipCorpusTest : public trmtest::CorpusShareTest {
protected:
    trmtest::TempDir dir;
    void SetUp() override {
        TRM_REQUIRE_CORPUS("office");
        trmtest::writeFile(dir / "replaced.bin", "replaced");
        trmtest::writeFile(dir / "added.bin", "added");
    }
    // copy_file throws when its target exists, so an index may be used once per test. Callers pass
    // changes.size(), which grows by one at the end of each round: the first file becomes 0.zip,
    // the second 1.zip.
    std::filesystem::path copyOf(const std::filesystem::path& file, std::size_t index) const {
        const auto copy = dir / (std::to_string(index) + ".zip");
        std::filesystem::copy_file(file, copy);
        return copy;
    }
};

TEST_P(ZipCorpusTest, EveryPackageOpensAndChangesThroughTheKit) {
    const auto all = zipBasedFiles();
    // Checked on the whole list and not on this share: a corpus that is nearly empty would
    // otherwise let the loop pass with nothing tested.
    ASSERT_GT(all.size(), 50u);
    std::vector<Change> changes;
    for (const auto& file : share(all)) {
        SCOPED_TRACE(file.filename().string());
        const auto copy = copyOf(file, changes.size());
        ChilkatZip zip(wide(copy));
        zip.open();
        std::vector<std::u16string> names;
        zip.listEntries(names);
        ASSERT_FALSE(names.empty());
        std::vector<std::u16string> ascii;
        for (const auto& name : names) {
            TempFile target;
            // An XML entry of size zero is reported by this exception and is accepted here.
            // Another exception leaves the test body and fails it.
            try {
                zip.extractEntry(name, target);
            } catch (const ZeroSizeXMLException&) {
            }
            // Python decodes a name without the UTF-8 flag as code page 437, so a name beyond
            // ASCII could differ from the UTF-8 text given to the script. Such entries are
            // extracted but not picked for a change.
            if (isAscii(name))
                ascii.push_back(name);
        }
        ASSERT_GE(ascii.size(), 1u);
        const std::u16string replaced = ascii[0];
        // With the ASCII names "a.xml" and "b.xml", a.xml is replaced and b.xml becomes
        // "b.xml.renamed". With one ASCII name both strings stay empty, the rename below is
        // skipped and change() leaves out its last two arguments.
        const std::u16string renamedOld = ascii.size() > 1 ? ascii[1] : u"";
        const std::u16string renamedNew = ascii.size() > 1 ? ascii[1] + u".renamed" : u"";
        zip.open();
        zip.replaceEntry(wide(dir / "replaced.bin"), replaced);
        zip.endChange();
        if (!renamedOld.empty())
            zip.renameEntry(renamedOld, renamedNew);
        zip.addEntry(wide(dir / "added.bin"), u"trimora/added.bin");
        zip.commit(true);
        changes.push_back(change(file, copy, replaced, renamedOld, renamedNew));
    }
    // The copies stay in dir until the test ends, so they can all be checked after the loop.
    expectChangesRead(changes);
}

TEST_P(ZipCorpusTest, EveryPackageOpensAndChangesThroughLibzip) {
    std::vector<Change> changes;
    for (const auto& file : share(zipBasedFiles())) {
        SCOPED_TRACE(file.filename().string());
        const auto copy = copyOf(file, changes.size());
        LibZip zip(wide(copy));
        zip.open();
        std::vector<std::u16string> names;
        zip.listEntries(names);
        ASSERT_FALSE(names.empty());
        for (const auto& name : names) {
            TempFile target;
            // Nothing is forgiven here, not even the ZeroSizeXMLException that the kit test lets
            // pass. EXPECT lets the loop go on, so one run shows each entry that fails.
            EXPECT_NO_THROW(zip.extractEntry(name, target)) << narrow(name);
        }
        // Escaped names without "?" are their own raw bytes, so Python names them alike.
        const auto plain = std::find_if(names.begin(), names.end(), [](const std::u16string& n) { return n.find(u'?') == std::u16string::npos; });
        // Has to stop the test before plain is dereferenced. names is not changed afterwards, so
        // the iterator stays valid up to change().
        ASSERT_NE(plain, names.end());
        zip.replaceEntry(wide(dir / "replaced.bin"), *plain);
        zip.addEntry(wide(dir / "added.bin"), u"trimora/added.bin");
        zip.commit(true);
        changes.push_back(change(file, copy, *plain));
    }
    expectChangesRead(changes);
}

TRM_CORPUS_SHARES(ZipCorpusTest);

} // namespace
