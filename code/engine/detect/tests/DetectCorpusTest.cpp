// Every file of the shared corpus is detected as what it really is: the kind its extension names,
// except where the content (checked with Python's zipfile and olefile) says otherwise.
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/detect/DetectFileType.h"

namespace {

int kindFromExtension(std::string ext) {
    static const std::map<std::string, int> codes = {
        {".ppt", 1},  {".doc", 2},  {".xls", 3},  {".pptx", 4}, {".pptm", 4}, {".ppsx", 4}, {".docx", 5},
        {".xlsx", 6}, {".xlsm", 6}, {".jpg", 7},  {".zip", 8},  {".pdf", 9},  {".tif", 12}, {".png", 13},
        {".emf", 0},  {".wmf", 0}};
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto it = codes.find(ext);
    return it == codes.end() ? -1 : it->second;
}

// Files whose content is not what the extension says.
const std::map<std::string, int> kExceptions = {
    {"ms-office-2010-signed.pptx", 11},        // holds _xmlsignatures/origin.sigs
    {"office2007prettyPrintedRels.docx", 11},  // signed as well
    {"NEWSSLID.DOC", 0},                       // not a compound file (older Word format)
    {"testIBMDisplayWrite50.doc", 0},
    {"testWordPerfect_42.doc", 0},
    {"testWordPerfect_50.doc", 0},
    {"testWordPerfect_51_52.doc", 0},
    {"T01_007_header-no-version-info.pdf", 0},  // no "%PDF" in its first 1024 bytes
    {"SimpleEMF_mac.emf", 9},                   // a metafile wrapping a PDF: "%PDF" at offset 164
};

TEST(DetectCorpus, EveryFileIsDetectedAsWhatItIs) {
    TRM_REQUIRE_CORPUS("office");
    int checked = 0;
    for (const char* sub : {"office", "images", "zip", "pdf", "pdf-malformed"}) {
        for (const auto& file : trmtest::corpusFiles(sub)) {
            std::string name = file.filename().string();
            int expected = kExceptions.count(name) ? kExceptions.at(name) : kindFromExtension(file.extension().string());
            if (expected < 0) continue;
            EXPECT_EQ(DetectFileType(file.u16string()).getFileType(), expected) << sub << "/" << name;
            ++checked;
        }
    }
    EXPECT_GT(checked, 250);
}

TEST(DetectCorpus, MalformedFilesNeverCrash) {
    TRM_REQUIRE_CORPUS("malformed");
    for (const auto& file : trmtest::corpusFiles("malformed")) {
        int type = -1;
        EXPECT_NO_THROW(type = DetectFileType(file.u16string()).getFileType()) << file.filename();
        EXPECT_GE(type, 0);
        EXPECT_LE(type, 13);
    }
}

} // namespace
