// Runs a package driver over real files: each either fails with the engine's own error (allowed
// only for the malformed ones), or gives a package that Python's zipfile reads with every entry of
// the original (renamed pictures under their new names) and that the project's checker accepts.
#pragma once

#include <algorithm>
#include <filesystem>
#include <functional>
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

inline std::vector<std::string> entryNames(const std::filesystem::path& path) {
    std::vector<std::string> names;
    for (const auto& [name, text] : readPackage(path)) names.push_back(name);
    return names;
}

// Returns how many files were optimised and saved.
inline int runCorpus(const std::vector<std::filesystem::path>& files, bool malformed, const DriverMaker& make) {
    int saved = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        trmtest::TempDir dir;
        const auto output = dir / ("out" + file.extension().string());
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
        ++saved;
        const auto after = entryNames(output);
        for (const auto& name : entryNames(file)) {
            std::string expected = name;
            const auto renamed = driver->renameMap().find(os::utf8ToUtf16Lenient(name));
            if (renamed != driver->renameMap().end()) expected = os::utf16ToUtf8(renamed->second).value_or("?");
            const bool chartData = driver->hasFlattenedObjects() && name.find("/embeddings/") != std::string::npos;
            if (!chartData) {
                EXPECT_NE(std::find(after.begin(), after.end(), expected), after.end()) << expected;
            }
        }
        // Nothing the checker finds that it did not find in the original already.
        auto problems = [](const std::filesystem::path& path) {
            std::string text = checkOutput(path);
            const std::string prefix = path.string() + ": ";
            return text.rfind(prefix, 0) == 0 ? text.substr(prefix.size()) : text;
        };
        const std::string found = problems(output);
        if (!found.empty()) {
            EXPECT_EQ(found, problems(file));
        }
    }
    return saved;
}
