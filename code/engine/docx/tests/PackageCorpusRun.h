// Runs a package driver over real files: each either fails with the engine's own error (allowed
// only for the malformed ones), or gives a package that Python's zipfile reads with every entry of
// the original (renamed pictures under their new names) and that the project's checker accepts.
// The corpus tests run it over their share of the corpus.
#pragma once

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OfficeTestSupport.h"
#include "TestPackage.h"
#include "engine/errors/Exception.h"
#include "engine/package/OptimizableStreamImpl.h"
#include "platform/os/Text.h"

using DriverMaker = std::function<std::unique_ptr<OptimizableStreamImpl>(
    const std::u16string& source, const std::u16string& output, const SettingsMap& map, qvng::IProgress& progress)>;

struct SavedPackage {
    std::filesystem::path file;
    std::filesystem::path output;
    std::map<std::u16string, std::u16string> renamed;
    bool flattened = false;
};

// Every entry of the original is in the output, under its new name when renamed (a flattened
// object's chart data may go), and the checker finds nothing it did not find in the original
// already. The readers start once for all the packages.
inline void expectPackagesKeepTheirEntries(const std::vector<SavedPackage>& saved) {
    std::vector<std::filesystem::path> files, outputs;
    for (const SavedPackage& s : saved) {
        files.push_back(s.file);
        outputs.push_back(s.output);
    }
    const auto before = trmtest::zipEntryNames(files);
    const auto after = trmtest::zipEntryNames(outputs);
    const auto verdicts = trmtest::checkOutputs(outputs);
    std::vector<std::filesystem::path> complained;
    for (const auto& [path, verdict] : verdicts)
        if (verdict != "ok")
            complained.push_back(saved[static_cast<std::size_t>(std::find(outputs.begin(), outputs.end(), path) - outputs.begin())].file);
    const auto originalVerdicts = trmtest::checkOutputs(complained);
    for (std::size_t i = 0; i < saved.size(); ++i) {
        SCOPED_TRACE(saved[i].file.filename().string());
        for (const auto& name : before[i]) {
            std::string expected = name;
            const auto renamed = saved[i].renamed.find(os::utf8ToUtf16Lenient(name));
            if (renamed != saved[i].renamed.end()) expected = os::utf16ToUtf8(renamed->second).value_or("?");
            const bool chartData = saved[i].flattened && name.find("/embeddings/") != std::string::npos;
            if (!chartData) {
                EXPECT_NE(std::find(after[i].begin(), after[i].end(), expected), after[i].end()) << expected;
            }
        }
        const auto verdict = verdicts.find(outputs[i].string());
        if (verdict != verdicts.end() && verdict->second != "ok") {
            EXPECT_EQ(verdict->second, originalVerdicts.at(saved[i].file.string()));
        }
    }
}

// Returns how many files were optimised and saved.
inline int runCorpus(const std::vector<std::filesystem::path>& files, bool malformed, const DriverMaker& make) {
    trmtest::TempDir dir;
    std::vector<SavedPackage> saved;
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        const auto output = dir / (std::to_string(saved.size()) + file.extension().string());
        FakeSettings settings;
        FakeProgress progress;
        const SettingsMap map{{1, &settings}, {2, &settings}, {3, &settings}};
        std::unique_ptr<OptimizableStreamImpl> driver;
        try {
            driver = make(file.u16string(), output.u16string(), map, progress);
            driver->load();
            driver->itemCount();
            EXPECT_TRUE(driver->optimize(settings, progress));
            driver->save();
        } catch (const Exception& e) {
            EXPECT_TRUE(malformed) << os::utf16ToUtf8(e.getMessage()).value_or("?");
            continue;
        }
        saved.push_back({file, output, driver->renameMap(), driver->hasFlattenedObjects()});
    }
    expectPackagesKeepTheirEntries(saved);
    return static_cast<int>(saved.size());
}
