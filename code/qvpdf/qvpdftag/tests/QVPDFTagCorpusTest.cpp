/*
 * Tags a copy of each PDF in two corpora and demands that every one ends in an accepted outcome.
 * The test starts one asynchronous task per file, each in a folder of its own; tagCopy() asserts
 * nothing but returns a kind and a detail, and the test thread collects them in file order,
 * compares them with kClean and prints the totals.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <map>

#include "TestSupport.h"
#include "platform/os/Files.h"
#include "platform/pdflib/Document.h"
#include "qvpdf/qvpdftag/qvpdftag.h"
#include "qvpdf/session/QVPDF.h"

namespace {

namespace fs = std::filesystem;

std::u16string wide(const fs::path& p) {
    return os::fromNativePath(p.string());
}

struct Outcome {
    std::string kind; // a clean outcome (kClean) or what went wrong
    std::string detail = {};
};

const std::vector<std::string> kClean{"tagged", "password or permission", "cannot be opened",
                                      "write refused, file kept"};

// Opens the file as the tag library does; a file that opens is tagged in a copy, read back and
// checked by qpdf.
Outcome tagCopy(const fs::path& original, const fs::path& work) {
    const fs::path copy = work / original.filename();
    fs::copy_file(original, copy);
    // A copy can take over read-only permissions from the original, which would then decide the
    // outcome.
    fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write);
    // QVPDFTagWrite returns only a bool, so a session of its own finds out why a file does not
    // open.
    QVPDF session;
    if (!session.open(wide(copy)))
        return {session.permissionDenied() ? "password or permission" : "cannot be opened"};
    const PDFSettingsInfo settings{7, 160, true, true, true};
    if (!QVPDFTagWrite(wide(copy).c_str(), settings, false))
        return {trmtest::readFile(copy) == trmtest::readFile(original) ? "write refused, file kept"
                                                                       : "changed by a failed write"};
    PDFSettingsInfo read;
    std::int64_t size = 0;
    PDFVersionInfo version;
    if (!QVPDFTagRead(wide(copy).c_str(), &read, &size, &version))
        return {"not read back"};
    // The recorded size equals the final size because writing repeats until it no longer changes
    // the size.
    if (size != static_cast<std::int64_t>(fs::file_size(copy)) || read.targetPpi != 160)
        return {"wrong values read back"};
    const trmtest::CommandResult check = trmtest::run({"qpdf", "--check", copy.string()});
    // The original is checked only when the copy fails, so damage that was there before does not
    // count against the tagging.
    if (check.output.find("No syntax or stream encoding errors") == std::string::npos &&
        trmtest::run({"qpdf", "--check", original.string()}).exitCode == 0)
        return {"qpdf finds new errors", check.output.substr(0, 300)};
    return {"tagged"};
}

TEST(PDFTagCorpus, EveryPdfIsTaggedOrRefusedCleanly) {
    TRM_REQUIRE_CORPUS("pdf");
    std::vector<fs::path> files = trmtest::corpusFiles("pdf", {".pdf"});
    for (const fs::path& f : trmtest::corpusFiles("pdf-malformed", {".pdf"}))
        files.push_back(f);
    trmtest::TempDir work;
    std::vector<std::future<Outcome>> outcomes;
    for (const fs::path& f : files) {
        // Numbered folders keep files of the same name from both corpora apart; copy_file fails on
        // an existing target.
        const fs::path folder = work / std::to_string(outcomes.size());
        fs::create_directory(folder);
        outcomes.push_back(std::async(std::launch::async, tagCopy, f, folder));
    }
    std::map<std::string, int> counts;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // get() waits for the task and rethrows what it threw, such as a failed copy.
        const Outcome o = outcomes[i].get();
        ++counts[o.kind];
        const bool clean = std::find(kClean.begin(), kClean.end(), o.kind) != kClean.end();
        EXPECT_TRUE(clean) << files[i] << ": " << o.kind << " " << o.detail;
        if (o.kind != "tagged")
            std::cout << "  " << files[i].filename().string() << ": " << o.kind << "\n";
    }
    for (const auto& [kind, n] : counts)
        std::cout << kind << ": " << n << "\n";
}

} // namespace
