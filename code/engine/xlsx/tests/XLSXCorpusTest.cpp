/*
 * Runs the workbook driver over one share of each sample set. For ordinary files the returned
 * count must equal the share's size; for malformed ones the count is ignored.
 */
#include <gtest/gtest.h>

#include "PackageCorpusRun.h"
#include "engine/docx/DOCX.h"
#include "engine/xlsx/XLSX.h"

namespace {

class XLSXCorpusTest : public trmtest::CorpusShareTest {};

TEST_P(XLSXCorpusTest, EveryWorkbookIsOptimisedOrFailsClearly) {
    TRM_REQUIRE_CORPUS("office");
    registerDocumentDriver();
    registerWorkbookDriver();
    auto make = [](const std::u16string& source, const std::u16string& output, const SettingsMap& map,
                   qvng::IProgress& progress) {
        return std::make_unique<XLSX>(source, output, package_kind::kWorkbook, map, progress, false);
    };
    const auto office = trmtest::corpusFiles("office", {".xlsx", ".xlsm"});
    // Checked before sharing: an empty list would give empty shares and pass as 0 == 0.
    ASSERT_FALSE(office.empty());
    const auto mine = share(office);
    EXPECT_EQ(runCorpus(mine, false, make), static_cast<int>(mine.size()));
    runCorpus(share(trmtest::corpusFiles("malformed", {".xlsx", ".xlsm"})), true, make);
}

TRM_CORPUS_SHARES(XLSXCorpusTest);

} // namespace
