#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include "TestSupport.h"
#include "platform/os/Files.h"
#include "platform/pdflib/Document.h"
#include "platform/pdflib/Error.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int subset = 0;
    std::string fault; // empty when the file is fine
};

// Every page drawn by an independent reader, as grey pixels.
std::string rendered(const fs::path& pdf, const fs::path& folder) {
    fs::create_directory(folder);
    trmtest::run({"pdftoppm", "-r", "40", "-gray", pdf.string(), (folder / "p").string()});
    std::vector<fs::path> pages;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        pages.push_back(e.path());
    std::sort(pages.begin(), pages.end());
    std::string pixels;
    for (const fs::path& page : pages)
        pixels += trmtest::readFile(page);
    return pixels;
}

// Subsets the fonts of a file; when any changed, the saved file must pass qpdf as the original
// does and every page must draw exactly as before.
Outcome subsetFile(const fs::path& original, const fs::path& work) {
    Outcome outcome;
    const fs::path output = work / "out.pdf";
    try {
        auto document = pdflib::Document::open(os::fromNativePath(original.string()));
        outcome.subset = document->subsetEmbeddedFonts();
        if (outcome.subset == 0)
            return outcome;
        document->save(os::fromNativePath(output.string()), {});
    } catch (const pdflib::Error&) {
        return outcome; // refused or damaged: nothing to compare
    }
    if (trmtest::run({"qpdf", "--check", output.string()}).exitCode >
        trmtest::run({"qpdf", "--check", original.string()}).exitCode)
        outcome.fault = "qpdf finds new faults";
    else if (rendered(output, work / "b") != rendered(original, work / "a"))
        outcome.fault = "the text draws differently";
    return outcome;
}

std::vector<fs::path> pdfFiles() {
    std::vector<fs::path> files = trmtest::corpusFiles("pdf", {".pdf"});
    for (const fs::path& f : trmtest::corpusFiles("pdf-malformed", {".pdf"}))
        files.push_back(f);
    return files;
}

class FontSubsettingCorpus : public trmtest::CorpusShareTest {};

TEST_P(FontSubsettingCorpus, SubsetFontsDrawTheSameText) {
    TRM_REQUIRE_CORPUS("pdf");
    const std::vector<fs::path> files = share(pdfFiles());
    trmtest::TempDir work;
    int changed = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const fs::path folder = work / std::to_string(i);
        fs::create_directory(folder);
        const Outcome outcome = subsetFile(files[i], folder);
        EXPECT_EQ(outcome.fault, "") << files[i];
        changed += outcome.subset > 0 ? 1 : 0;
    }
    std::cout << changed << " of " << files.size() << " files had fonts subset\n";
}

TRM_CORPUS_SHARES(FontSubsettingCorpus);

// The shares above check something: some real file has fonts to subset.
TEST(FontSubsettingCorpusFonts, SomeRealFilesHaveFontsToSubset) {
    TRM_REQUIRE_CORPUS("pdf");
    for (const fs::path& file : pdfFiles()) {
        try {
            if (pdflib::Document::open(os::fromNativePath(file.string()))->subsetEmbeddedFonts() > 0)
                return;
        } catch (const pdflib::Error&) {
        }
    }
    ADD_FAILURE() << "no file of the corpus has fonts to subset";
}

} // namespace
