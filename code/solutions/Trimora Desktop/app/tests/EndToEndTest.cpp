// The program itself on copies of real files, one run per launch mode the integrations use:
// started as they start it (offscreen, in a sandbox of its own), it optimises the list with its
// progress window and ends with the exit status the launch mode calls for.
#include <gtest/gtest.h>

#include <cstdlib>

#include "WorkflowFixture.h"
#include "settings/object/PPSettings.h"
#include "utils/TextConversion.h"
#include "workflow/filelist/FileToOptimize.h"
#include "workflow/filelist/ListFile.h"

namespace {

class EndToEndTest : public WorkflowFixture {
protected:
    void SetUp() override {
        WorkflowFixture::SetUp();
        std::filesystem::create_directories(work.path() / "run");
        std::filesystem::create_directories(work.path() / "bin");
        // A stand-in mail program that records what it is given.
        trmtest::writeFile(work.path() / "bin" / "xdg-email",
                           "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                               (work.path() / "mail-args").string() + "\"\n");
        std::filesystem::permissions(work.path() / "bin" / "xdg-email", std::filesystem::perms::owner_all);
        saved_ = {env("XDG_RUNTIME_DIR"), env("QT_QPA_PLATFORM"), env("PATH")};
        ::setenv("XDG_RUNTIME_DIR", (work.path() / "run").c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("PATH", ((work.path() / "bin").string() + ":" + saved_[2]).c_str(), 1);
    }
    void TearDown() override {
        ::setenv("XDG_RUNTIME_DIR", saved_[0].c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", saved_[1].c_str(), 1);
        ::setenv("PATH", saved_[2].c_str(), 1);
        WorkflowFixture::TearDown();
    }
    static std::string env(const char* name) {
        const char* value = std::getenv(name);
        return value ? value : "";
    }
    // A copy of the corpus file in the sandbox.
    std::u16string copyOf(const std::string& corpusPath, const std::string& folder) {
        return put(folder + "/" + std::filesystem::path(corpusPath).filename().string(),
                   trmtest::readFile(trmtest::corpusDir() / corpusPath));
    }
    std::u16string list(const std::vector<std::u16string>& lines) {
        const std::u16string path = put("lists/list.tmp", "");
        EXPECT_EQ(writeListFile(path, lines), os::ERROR_SUCCESS_);
        return path;
    }
    // The program's exit status (233-235 stand for 1001-1003).
    int trimora(const std::vector<std::u16string>& arguments) {
        std::vector<std::string> argv{TRIMORA_PROGRAM};
        for (const auto& a : arguments)
            argv.push_back(qvutils::toUTF8(a));
        const auto result = trmtest::run(argv);
        output = result.output;
        return result.exitCode;
    }
    static bool isWholeZip(const std::u16string& path) {
        return trmtest::run(
                   {"/usr/bin/python3", "-c",
                    "import sys,zipfile\nsys.exit(zipfile.ZipFile(sys.argv[1]).testzip() is not None)",
                    qvutils::toUTF8(path)})
                   .exitCode == 0;
    }

    std::string output;

private:
    std::vector<std::string> saved_;
};

const char* const kFiles[] = {"office/issue_51265_2.docx", "office/themes.pptx",
                              "images/Neddy_Flyer_ft_HeatherRyan.jpg"};

TEST_F(EndToEndTest, EmailClientLaunchesEndWithTheirExitStatus) {
    TRM_REQUIRE_CORPUS("office");
    PPSettings outlook(SettingsTypeOutlook, nullptr);
    outlook.setEnableZip(true);
    outlook.setMinZippedEmailSize(0);
    outlook.setMinZippedEmailReduction(-100); // the corpus files are compressed already
    outlook.setAskZipAttachments(false);
    outlook.save();

    struct Case {
        const char* name;
        const char* launch;
        bool zipped;
        int status;
    };
    const Case cases[] = {
        {"Outlook, zipped", "/outlook", true, 235},
        {"Outlook, NOCOMPRESSION", "/outlook", false, 0},
        {"Notes", "/notes", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(work.path() / "mail");
        std::vector<std::u16string> attachments;
        for (const char* file : kFiles)
            attachments.push_back(copyOf(file, "mail"));
        const std::u16string zip = wide(work.path() / "mail" / "attachments.zip");
        std::vector<std::u16string> lines = attachments;
        if (std::string(c.launch) == "/outlook") {
            lines.insert(lines.begin(), c.zipped ? zip : u"NOCOMPRESSION");
            lines.push_back(u"ENDINPUT");
        }
        EXPECT_EQ(trimora({qvutils::fromUTF8(c.launch), list(lines)}), c.status) << output;
        EXPECT_EQ(std::filesystem::exists(qvutils::toUTF8(zip)), c.zipped);
        if (c.zipped) {
            EXPECT_TRUE(isWholeZip(zip));
        }
        // The attachments were optimised in place and stay whole.
        EXPECT_LT(fileSizeOf(attachments[2]), std::filesystem::file_size(trmtest::corpusDir() / kFiles[2]));
        EXPECT_TRUE(isWholeZip(attachments[0]) && isWholeZip(attachments[1]));
    }
}

// A desktop launch ends in the results window, which waits for the user: ResultsWindowTest runs
// one in the test's own process.
TEST_F(EndToEndTest, ExplorerLaunches) {
    TRM_REQUIRE_CORPUS("office");
    PPSettings shell(SettingsTypeShell, nullptr);
    shell.setSuppressProfilePrompt(true);
    shell.save();
    std::vector<std::u16string> files;
    for (const char* file : kFiles)
        files.push_back(copyOf(file, "docs"));

    // Optimise and e-mail: the mail program gets the optimised copies; the originals stay.
    EXPECT_EQ(trimora({u"/shelloptemail", files[0], files[1], files[2]}), 0) << output;
    const std::string mailed = trmtest::readFile(work.path() / "mail-args");
    EXPECT_EQ(std::count(mailed.begin(), mailed.end(), '\n'), 7) << mailed; // --utf8, 3 x --attach FILE
    EXPECT_EQ(fileSizeOf(files[2]), std::filesystem::file_size(trmtest::corpusDir() / kFiles[2]));
}

} // namespace
