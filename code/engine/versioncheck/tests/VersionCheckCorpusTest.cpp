// The checks on every real compound file: each passes or refuses the file with its own exception;
// damaged property sets count as no version, never as a failure of their own.
#include <map>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/ole/OLEStorage.h"
#include "engine/ole/OLEStorageException.h"
#include "engine/versioncheck/MSOfficeSavedFile.h"
#include "engine/versioncheck/NewVersion.h"
#include "engine/versioncheck/OldVersion.h"
#include "platform/os/Files.h"

namespace {

template <class Check, class Refusal> std::string outcome(OLEStorage& storage) {
    try {
        Check check(storage);
        return "pass";
    } catch (const Refusal&) {
        return "refused";
    }
}

TEST(VersionCheckCorpus, EveryCompoundFilePassesOrIsRefused) {
    TRM_REQUIRE_CORPUS("office");
    std::map<std::string, int> counts;
    for (const char* folder : {"office", "malformed"}) {
        for (const auto& file :
             trmtest::corpusFiles(folder, {".ppt", ".doc", ".xls", ".pps", ".pot", ".dot", ".xlt"})) {
            SCOPED_TRACE(file.string());
            OLEStorage storage;
            try {
                storage.open(os::fromNativePath(file.string()));
            } catch (const Exception&) {
                ++counts["not a compound file"];
                continue;
            }
            ++counts["old " + outcome<OldVersion, OldVersionException>(storage)];
            ++counts["new " + outcome<NewVersion, NewVersionException>(storage)];
            ++counts["office " + outcome<MSOfficeSavedFile, MSOfficeSavedFileException>(storage)];
        }
    }
    for (const auto& [what, n] : counts)
        std::cout << what << ": " << n << "\n";
    EXPECT_GT(counts["office pass"], 40);
}

} // namespace
