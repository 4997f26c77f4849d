/*
 * Runs the Word driver over shares of a document corpus, once for sound files and once for
 * malformed ones.
 */
#include <gtest/gtest.h>

#include "PackageCorpusRun.h"
#include "engine/docx/DOCX.h"
#include "engine/xlsx/XLSX.h"

namespace {

class DOCXCorpusTest : public trmtest::CorpusShareTest {};

TEST_P(DOCXCorpusTest, EveryDocumentIsOptimisedOrFailsClearly) {
    TRM_REQUIRE_CORPUS("office");
    // Both drivers are needed because documents can embed documents and workbooks.
    registerDocumentDriver();
    registerWorkbookDriver();
    auto make = [](const std::u16string& source, const std::u16string& output, const SettingsMap& map,
                   qvng::IProgress& progress) {
        return std::make_unique<DOCX>(source, output, package_kind::kDocument, map, progress, false);
    };
    const auto office = trmtest::corpusFiles("office", {".docx", ".docm"});
    ASSERT_FALSE(office.empty());
    const auto mine = share(office);
    // The returned count must equal the size of this share; for the malformed files below the
    // count is not compared.
    EXPECT_EQ(runCorpus(mine, false, make), static_cast<int>(mine.size()));
    runCorpus(share(trmtest::corpusFiles("malformed", {".docx", ".docm"})), true, make);
}

TRM_CORPUS_SHARES(DOCXCorpusTest);

} // namespace
