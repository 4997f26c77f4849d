// A send through the folder-backed Outlook that runs the real desktop program (offscreen) on
// copies of real files.

#include <gtest/gtest.h>

#include "OutlookAddinFixture.h"
#include "Outlook Addin/tag/EmailTagProperty.h"
#include "QVEmailTagCodec64/QVEmailTagCodec64.h"
#include "settings/object/PPSettings.h"

namespace fs = std::filesystem;

namespace {

// The document saves less than 10 KB and comes back as it was; the pictures shrink.
const char* const kFiles[] = {"office/issue_51265_2.docx", "images/GaiaTestImg.png",
                              "images/Neddy_Flyer_ft_HeatherRyan.jpg"};
// Read by the same index as kFiles, as is kSignatures, so a file added to one array needs its
// entry at the same place in the other two, and the test's count of 3 must grow with them.
const bool kShrinks[] = {false, true, true};
// What each file's bytes begin with.
const std::string kSignatures[] = {"PK", "\x89PNG", "\xFF\xD8\xFF"};

class SendEndToEndTest : public OutlookAddinFixture {
protected:
    void SetUp() override {
        OutlookAddinFixture::SetUp();
        useDesktopProgram(TRIMORA_PROGRAM);
        connect();
    }
    // Nothing asks: no profile question, no replace warning, no zip question.
    static void settings(bool zip) {
        // Saved after SetUp has connected the add-in. The test depends on the next send picking up
        // the new values without a reconnect.
        PPSettings outlook(SettingsTypeOutlook, nullptr);
        outlook.setSuppressProfilePrompt(true);
        outlook.setSuppressReplaceWarning(true);
        outlook.setAskFlattenEO(false);
        outlook.setEnableZip(zip);
        outlook.setMinZippedEmailSize(0);
        // A minimum below zero accepts even a zip that comes out larger than the files in it.
        outlook.setMinZippedEmailReduction(-100); // the corpus files are compressed already
        outlook.setAskZipAttachments(false);
        outlook.save();
    }
    std::shared_ptr<FolderMail> mailWithCorpusFiles(const std::string& name) {
        std::vector<fs::path> files;
        for (const char* f : kFiles)
            files.push_back(trmtest::corpusDir() / f);
        auto mail = openMail(name, files);
        // The tick lets the add-in notice the new inspector and wrap it. A mail sent without a
        // wrapper is left untouched.
        outlook_->tick();
        return mail;
    }
    static bool decodes(FolderMail& mail) {
        // A missing property ends the check before the tag is dereferenced. A tag that decodes
        // still has to name producer 0.
        const auto tag = mail.propertyValue(kEmailTagPropertySet, kEmailTagName);
        EmailTagInfo info{};
        return tag && DecodeEmailTag(reinterpret_cast<const unsigned char*>(tag->data()), static_cast<int>(tag->size()),
                                     &info) &&
               info.producer == 0;
    }
    // Python's zipfile reads it whole.
    bool isWholeZip(const std::string& bytes) {
        // Written beside the temporary folder's contents, not among them, since the test expects
        // tempFiles() to be empty afterwards. testzip() gives None when every member's checksum
        // matches, which becomes exit code 0. A bad member or a file that is no zip gives another
        // code.
        const fs::path path = root() / "check.zip";
        trmtest::writeFile(path, bytes);
        return trmtest::run({trmtest::python(), "-c",
                             "import sys,zipfile\nsys.exit(zipfile.ZipFile(sys.argv[1]).testzip() is not None)",
                             path.string()})
                   .exitCode == 0;
    }

private:
};

TEST_F(SendEndToEndTest, DesktopProgramOptimizesOrZipsTheAttachments) {
    TRM_REQUIRE_CORPUS("office");
    settings(false);
    const auto mail = mailWithCorpusFiles("optimised");
    EXPECT_FALSE(outlook_->send(mail));
    ASSERT_EQ(mail->attachmentList().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string original = trmtest::readFile(trmtest::corpusDir() / kFiles[i]);
        if (kShrinks[i])
            EXPECT_LT(mail->bytesOf(i).size(), original.size()) << kFiles[i];
        else
            EXPECT_EQ(mail->bytesOf(i), original) << kFiles[i];
        // rfind from position 0 matches only at the start, so a file that got smaller by turning
        // into something else fails here.
        EXPECT_EQ(mail->bytesOf(i).rfind(kSignatures[i], 0), 0u) << kFiles[i];
    }
    EXPECT_TRUE(decodes(*mail));
    EXPECT_EQ(tempFiles(), std::vector<std::string>{});

    settings(true);
    const auto zipped = mailWithCorpusFiles("zipped");
    EXPECT_FALSE(outlook_->send(zipped));
    ASSERT_EQ(zipped->attachmentList().size(), 1u);
    // The zip takes its name from the first attachment, issue_51265_2.docx.
    EXPECT_EQ(zipped->attachmentList()[0].fileName, u"issue_51265_2.zip");
    EXPECT_TRUE(isWholeZip(zipped->bytesOf(0)));
    EXPECT_TRUE(decodes(*zipped));
    EXPECT_EQ(tempFiles(), std::vector<std::string>{});
}

} // namespace
