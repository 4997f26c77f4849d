/*
 * Exercises how a run gets its files: adding paths by hand up to the limit, reading the lists that
 * mail programs and Explorer pass, copying into a work folder, and clearing old leftovers. A test
 * writes real files under the fixture's work directory, builds a workflow from a command line and
 * calls addFiles or readFileList directly; the leftovers test alone goes through run(). The fake
 * windows answer from values set beforehand, so an answer has to be in place before the call that
 * asks. Where a test assigns a second workflow to the same variable, the first is destroyed there,
 * and its work folder goes with it.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "FakeWorkflowWindows.h"
#include "HelpPages.h"
#include "WorkflowFixture.h"
#include "platform/registry/Key.h"
#include "settings/constants/RegistryNames.h"
#include "utils/PathUtils.h"
#include "utils/TextConversion.h"
#include "workflow/filelist/ListFile.h"
#include "workflow/run/CTRMWorkflow.h"

namespace {

using Texts = std::vector<std::u16string>;

// The fake windows are a member because each workflow refers to them for as long as it lives. The
// workflows are locals of the test bodies, so they are gone before the fixture is torn down.
class RunFileListTest : public WorkflowFixture {
protected:
    // Puts the program name in front, since the first word of a command line is the program path
    // and not an argument. The null taskbar is enough here because no test in this fixture runs
    // progress.
    std::unique_ptr<CTRMWorkflow> launch(const std::u16string& args) {
        return std::make_unique<CTRMWorkflow>(CommandLine(u"Trimora " + args), windows, nullptr);
    }
    // List files hold UTF-16 little endian, so a list a workflow should accept has to be written
    // through here. The tests for unusable lists call put() with plain bytes instead.
    std::u16string listFile(const std::string& name, const std::u16string& text) {
        return put(name, qvutils::toUTF16LE(text));
    }
    // Reads the paths back through the index, so comparing the result checks the order of the list
    // as well as its content.
    Texts sources(const CTRMWorkflow& workflow) {
        Texts paths;
        for (int i = 0; i < workflow.fileCount(); ++i)
            paths.push_back(workflow.getFile(i)->sourcePath);
        return paths;
    }
    FakeWorkflowWindows windows;
};

TEST_F(RunFileListTest, OnlyNewFilesOfOptimisableTypesAreAdded) {
    const std::u16string a = put("docs/a.pptx", std::string(3000, 'x'));
    const std::u16string text = put("docs/notes.txt");
    const std::u16string folder = wide(work.path() / "docs");
    const std::u16string missing = wide(work.path() / "docs/missing.PDF");
    auto workflow = launch(u"");
    // Two of the four count: a.pptx and the missing PDF. The text file has the wrong type and the
    // folder is no file, while a path that does not exist is judged by its extension alone, in
    // either case of letters.
    EXPECT_EQ(workflow->addFiles(0, {a, text, folder, missing}, false), 2);
    EXPECT_EQ(workflow->addFiles(0, {a}, false), 0); // already listed
    std::u16string otherCase = a;
    // Changes just the last letter, "a.pptx" to "a.pptX". Paths are compared letter by letter, so
    // this is a third entry and not the duplicate refused above.
    otherCase.back() = u'X';
    put("docs/a.pptX");
    EXPECT_EQ(workflow->addFiles(0, {otherCase}, false), 1); // another path
    EXPECT_EQ(sources(*workflow), (Texts{a, missing, otherCase}));
    EXPECT_EQ(workflow->findFile(a)->originalSize, 3000u);
    // A missing file stays in the list with size 0, so code that sums or divides sizes has to
    // expect zero.
    EXPECT_EQ(workflow->findFile(missing)->originalSize, 0u);
    EXPECT_EQ(workflow->findFile(u"/nowhere.pptx"), nullptr);
    // With three entries the valid indices are 0 to 2; one past the end and a negative index both
    // give null.
    EXPECT_EQ(workflow->getFile(3), nullptr);
    EXPECT_EQ(workflow->getFile(-1), nullptr);
    EXPECT_TRUE(windows.calls.empty());

    workflow->removeFile(missing);
    EXPECT_EQ(sources(*workflow), (Texts{a, otherCase}));
    workflow->clearFiles();
    EXPECT_EQ(workflow->fileCount(), 0);
}

TEST_F(RunFileListTest, SizesAreSixtyFourBit) {
    const std::u16string big = put("big.tif", "");
    // 5 << 30 is 5,368,709,120 bytes, more than 32 bits can hold. Cut to 32 bits it would read as
    // 1,073,741,824, a believable size, so the test compares the exact value.
    std::filesystem::resize_file(work.path() / "big.tif", std::uintmax_t{5} << 30); // sparse
    auto workflow = launch(u"");
    workflow->addFiles(0, {big}, false);
    EXPECT_EQ(workflow->getFile(0)->originalSize, std::uint64_t{5} << 30);
}

TEST_F(RunFileListTest, TheFileLimitAsksBeforeAddingTheFirstFiles) {
    auto workflow = launch(u"");
    Texts many;
    // Fills the list to two places below the limit of 10000. None of these files exists; they are
    // accepted by extension, which spares the test from creating thousands of files.
    for (int i = 0; i < 9998; ++i)
        many.push_back(u"/absent/" + qvutils::decimalText(i) + u".jpg");
    ASSERT_EQ(workflow->addFiles(0, many, false), 9998);
    EXPECT_TRUE(windows.calls.empty());

    const Texts five{u"/x/1.pdf", u"/x/2.pdf", u"/x/3.pdf", u"/x/4.pdf", u"/x/5.pdf"};
    windows.taskDialogAnswer.button = 201;
    // Five files meet two free places, so the question offers the first 2. Button 201 declines,
    // and then none of the five is added, not even those that would have fitted.
    EXPECT_EQ(workflow->addFiles(0x5, five, false), 0);
    ASSERT_EQ(windows.taskDialogs.size(), 1u);
    const TaskDialogRequest& q = windows.taskDialogs.front();
    EXPECT_EQ(q.title, u"Trimora Desktop 9 - Too many files");
    EXPECT_EQ(q.mainInstruction, u"File limit exceeded");
    EXPECT_EQ(q.content, u"You are trying to add more than 10000 files, but Trimora is limited to 10000 files per run "
                         u"for stability reasons. Do you want to process the first 2 files, or cancel?");
    EXPECT_EQ(q.footer, u"<a href=\"Desktop Application.html#100Files\">Why is there a limit?</a>");
    EXPECT_TRUE(footerLinksToHelpTopic(q.footer, kHelpTopicFileLimit));
    ASSERT_EQ(q.buttons.size(), 2u);
    EXPECT_EQ(q.buttons[0].id, 200);
    EXPECT_EQ(q.buttons[0].text, u"Continue\nJust add the first 2 files.");
    EXPECT_EQ(q.buttons[1].id, 201);
    EXPECT_EQ(q.buttons[1].text, u"Cancel\nDo not add any selected files.");

    windows.taskDialogAnswer.button = 200;
    // The same five files with button 200: 9998 + 2 = 10000. The last entry is "/x/2.pdf", so the
    // files are taken from the front of the batch in the order given.
    EXPECT_EQ(workflow->addFiles(0, five, false), 2);
    EXPECT_EQ(workflow->fileCount(), 10000);
    EXPECT_EQ(workflow->getFile(9999)->sourcePath, u"/x/2.pdf");

    // Forgets the two questions asked above, so that the check below sees only what the full list
    // does.
    windows.calls.clear();
    EXPECT_EQ(workflow->addFiles(0, {u"/x/6.pdf"}, false), 0); // full: nothing asked
    EXPECT_TRUE(windows.calls.empty());
}

TEST_F(RunFileListTest, TheSubfolderNoticeCanBeSwitchedOff) {
    registry::Key root;
    // The key stays open for the rest of the test, so the flag written by the workflow can be read
    // back through it.
    ASSERT_EQ(registry::Key::create(registryRootPath, root), os::ERROR_SUCCESS_); // the key decides: not set
    const std::u16string a = put("a.docx");
    auto workflow = launch(u"");
    workflow->addFiles(0, {a}, false);
    EXPECT_TRUE(windows.calls.empty()); // not asked for

    // Ticks the check box in the fake's answer. The notice appears only when the last argument of
    // addFiles says that subfolders were left out, which is why the call before this one showed
    // nothing.
    windows.taskDialogAnswer.verificationChecked = true;
    // The list is emptied first because a file already listed would not be added again.
    workflow->clearFiles();
    workflow->addFiles(0, {a}, true);
    ASSERT_EQ(windows.taskDialogs.size(), 1u);
    EXPECT_EQ(windows.taskDialogs[0].title, u"Trimora Desktop 9 - Subfolders omitted");
    EXPECT_EQ(windows.taskDialogs[0].mainInstruction, u"Some folders have not been added");
    EXPECT_EQ(windows.taskDialogs[0].verificationText, u"Don't show this again");
    std::uint32_t type = 0;
    std::string data;
    ASSERT_EQ(root.queryValue(regFlagDisableWarningWhenAddingSubfolders, type, data), os::ERROR_SUCCESS_);
    EXPECT_EQ(type, 3u); // REG_BINARY
    // The flag is a single byte of value 1 stored as binary data, not a 32-bit number; a reader
    // has to expect that type and length.
    EXPECT_EQ(data, std::string(1, '\1'));

    workflow->clearFiles();
    workflow->addFiles(0, {a}, true);
    // Still 1, the count from the first notice: the stored flag kept the second call silent.
    EXPECT_EQ(windows.taskDialogs.size(), 1u);
}

TEST_F(RunFileListTest, OutlookListsKeepTheirZipTargetAndTheirFile) {
    // ENDINPUT closes the list and is not a path. With only the target line in front of it, the
    // file list is empty while the zip target is still set.
    const std::u16string noZip = listFile("tmp/qvs10.tmp", u"NOCOMPRESSION\nENDINPUT\n");
    auto workflow = launch(u"/outlook " + noZip);
    EXPECT_EQ(workflow->readFileList(), Texts{});
    EXPECT_EQ(workflow->getZipTarget(), u"NOCOMPRESSION");
    EXPECT_TRUE(os::exists(noZip)); // the channel back to the add-in

    const std::u16string zipped =
        listFile("tmp/qvs11.tmp", u"/home/u/mail.zip\n/home/u/a.pptx\n/home/u/b.pdf\nENDINPUT\n");
    workflow = launch(u"/outlookEnhancedIntegration " + zipped);
    EXPECT_EQ(workflow->readFileList(), (Texts{u"/home/u/a.pptx", u"/home/u/b.pdf"}));
    EXPECT_EQ(workflow->getZipTarget(), u"/home/u/mail.zip");
    // The paths are also kept in the run list, because zipping and e-mailing take them from there
    // and not from the return value.
    EXPECT_EQ(workflow->runList().listedPaths, (Texts{u"/home/u/a.pptx", u"/home/u/b.pdf"}));
    EXPECT_TRUE(os::exists(zipped));

    // A list without text is no error for Outlook: no files and an empty zip target.
    const std::u16string empty = listFile("tmp/qvs12.tmp", u"");
    workflow = launch(u"/outlook " + empty);
    EXPECT_EQ(workflow->readFileList(), Texts{});
    EXPECT_EQ(workflow->getZipTarget(), u"");
}

TEST_F(RunFileListTest, NotesAndOtherListsAreReadAndOnlyTemporaryOnesDeleted) {
    // Both line endings are accepted, but the third path has no line feed after it and is not
    // taken: a line counts only once it is ended, so two of three come back. There is no target
    // line either, the first line being a file already.
    const std::u16string notes = listFile("tmp/qvs1F.tmp", u"/n/a.docx\r\n/n/b.xlsx\n/n/c.pdf");
    auto workflow = launch(u"/notes " + notes);
    EXPECT_EQ(workflow->readFileList(), (Texts{u"/n/a.docx", u"/n/b.xlsx"}));
    EXPECT_FALSE(os::exists(notes));
    EXPECT_EQ(workflow->getZipTarget(), u"");
    EXPECT_TRUE(workflow->runList().listedPaths.empty());

    // This list lies outside the temporary folder and does not carry the qvs name of the
    // integrations' lists.
    const std::u16string mine = listFile("lists/my-list.txt", u"/n/a.docx\n");
    workflow = launch(u"/files " + mine);
    EXPECT_EQ(workflow->readFileList(), Texts{u"/n/a.docx"});
    EXPECT_TRUE(os::exists(mine)); // named by the caller: never deleted

    // An unusable temporary list fails clearly and is still removed; where a program started
    // the run, it is an empty list.
    const std::u16string bad = put("tmp/qvs20.tmp", "odd");
    workflow = launch(u"/files " + bad);
    // The launch kind decides how a bad list ends: "/files" throws to the caller, while "/notes"
    // below yields an empty list. In both cases the temporary file is gone afterwards, so removal
    // must not depend on a successful read.
    EXPECT_THROW(workflow->readFileList(), ListFileException);
    EXPECT_FALSE(os::exists(bad));
    const std::u16string badToo = put("tmp/qvs21.tmp", "odd");
    workflow = launch(u"/notes " + badToo);
    EXPECT_EQ(workflow->readFileList(), Texts{});
    EXPECT_FALSE(os::exists(badToo));
}

TEST_F(RunFileListTest, ExplorerEmailActionsWorkOnNumberedCopiesInAPrivateFolder) {
    // Two files share the name report.pptx and differ in content, so the copies have to be
    // numbered and the contents show which is which.
    const std::u16string a1 = put("one/report.pptx", "first");
    const std::u16string a2 = put("two/report.pptx", "second");
    const std::u16string b = put("two/plan.docx", "third");
    const std::u16string list = listFile("tmp/qvs2A.tmp", a1 + u"\n" + a2 + u"\n" + b + u"\n");
    auto workflow = launch(u"/shelloptzip+email /files " + list);
    const Texts copies = workflow->readFileList();
    const RunList& run = workflow->runList();
    ASSERT_FALSE(run.workFolder.path().empty());
    EXPECT_EQ(qvutils::parent(run.workFolder.path()), tempFolder());
    EXPECT_TRUE(qvutils::fileName(run.workFolder.path()).starts_with(u"TRM"));
    // Three letters of prefix and the 36 characters of a UUID with its hyphens, 39 in all. The
    // clean-up at a later start recognises work folders by this form.
    EXPECT_EQ(qvutils::fileName(run.workFolder.path()).size(), 3u + 36u);
    // Only the owner may enter, since the copies of the user's documents lie in the temporary
    // folder. The mask drops bits outside the usual nine, which the file system may add.
    EXPECT_EQ(std::filesystem::status(os::nativePath(run.workFolder.path())).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    EXPECT_EQ(run.zipFolder, run.workFolder.path() + u"/Zip");
    // The zip is named after the first file. It has its own subfolder, so its name can never meet
    // that of a copy.
    EXPECT_EQ(run.zipTarget, run.zipFolder + u"/report.zip");
    EXPECT_EQ(copies, (Texts{run.workFolder.path() + u"/report.pptx", run.workFolder.path() + u"/report (2).pptx",
                             run.workFolder.path() + u"/plan.docx"}));
    EXPECT_EQ(run.listedPaths, copies);
    // Entry by entry the originals match the copies: "report (2).pptx" at index 1 came from
    // two/report.pptx. Anything that drops or reorders one list has to do the same to the other.
    EXPECT_EQ(run.listedOriginals, (Texts{a1, a2, b}));
    EXPECT_EQ(trmtest::readFile(os::nativePath(copies[0])), "first");
    EXPECT_EQ(trmtest::readFile(os::nativePath(copies[1])), "second");
    EXPECT_FALSE(os::exists(list));
    // With e-mail in the action the zip path is derived, so the user is asked nothing.
    EXPECT_TRUE(windows.calls.empty());
}

TEST_F(RunFileListTest, ExplorerZipActionsAskForTheZipPath) {
    const std::u16string a = put("docs/deck.final.pptx", "deck");
    const std::u16string list = listFile("tmp/qvs30.tmp", a + u"\n/absent/x.pdf\n");
    windows.savePath = wide(work.path() / "out/chosen.zip");
    auto workflow = launch(u"/shelloptzip /files " + list);
    const Texts copies = workflow->readFileList();
    ASSERT_EQ(windows.saveQuestions.size(), 1u);
    // Only the last extension is replaced: "deck.final.pptx" becomes "deck.final.zip". The
    // proposal lies beside the first original and not in the work folder, which is temporary.
    EXPECT_EQ(windows.saveQuestions[0].proposedPath, wide(work.path() / "docs/deck.final.zip"));
    EXPECT_EQ(windows.saveQuestions[0].filterName, u"Compressed (zipped) Folder");
    EXPECT_EQ(windows.saveQuestions[0].pattern, u"*.zip");
    EXPECT_EQ(workflow->getZipTarget(), windows.savePath);
    // Empty because the zip goes where the user chose, so no folder for it is needed inside the
    // work folder.
    EXPECT_EQ(workflow->runList().zipFolder, u"");
    // A file that cannot be copied still has its place (it fails later as missing).
    EXPECT_EQ(copies.size(), 2u);
    EXPECT_TRUE(os::exists(copies[0]));
    EXPECT_FALSE(os::exists(copies[1]));

    // Cancelling the question does nothing and leaves no folder behind.
    windows.savePath.clear();
    const std::u16string again = listFile("tmp/qvs31.tmp", a + u"\n");
    // Assigning destroys the first workflow, and with it the work folder that the count of folders
    // below must not find.
    workflow = launch(u"/shellzip /files " + again);
    EXPECT_EQ(workflow->readFileList(), Texts{});
    EXPECT_EQ(workflow->runList().workFolder.path(), u"");
    std::size_t folders = 0;
    for (const auto& entry : std::filesystem::directory_iterator(work.path() / "tmp"))
        folders += entry.is_directory() ? 1 : 0;
    EXPECT_EQ(folders, 0u); // the first run's went with its workflow
}

TEST_F(RunFileListTest, AWorkFolderThatCannotBeMadeIsAClearFailure) {
    const std::u16string list = listFile("tmp/qvs40.tmp", u"/d/a.pptx\n");
    auto workflow = launch(u"/shelloptemail /files " + list);
    // Set only once the list file is in place, so that what fails is the making of the work
    // folder.
    os::injectFault(os::FaultPoint::CreateDirectory, ENOSPC, 100);
    try {
        workflow->readFileList();
        // Reached when nothing was thrown. The try block stands in for EXPECT_THROW because the
        // text of the exception is checked too.
        FAIL();
    } catch (const IOException& e) {
        EXPECT_NE(e.getDetail()->getDescription().find(u"No work folder could be made in " + tempFolder()),
                  std::u16string::npos);
    }
}

// Work folders left for the mail program, and what a killed run left (its temporary files, its
// work folders), go at the next start once they are a day old.
TEST_F(RunFileListTest, LeftoversGoOnceTheyAreADayOld) {
    const auto tmp = work.path() / "tmp";
    // Sets both file times to now, cut to full hours, less the age. The cut makes a file up to one
    // hour older than asked, so 2 means under 3 and 30 means under 31, both well clear of the
    // one-day border.
    const auto age = [&](const std::string& name, std::int64_t ageHours) {
        const std::int64_t ns = (std::chrono::duration_cast<std::chrono::hours>(
                                     std::chrono::system_clock::now().time_since_epoch()) -
                                 std::chrono::hours(ageHours)).count() * 3600LL * 1000000000LL;
        ASSERT_EQ(os::setFileTimes(wide(tmp / name), ns, ns), os::ERROR_SUCCESS_);
    };
    // The content comes first and the age last, because creating an entry in a folder renews the
    // folder's modification time.
    const auto makeFolder = [&](const std::string& name, std::int64_t ageHours) {
        put("tmp/" + name + "/copy.pptx");
        put("tmp/" + name + "/Zip/copy.zip");
        age(name, ageHours);
    };
    const auto makeFile = [&](const std::string& name, std::int64_t ageHours) {
        put("tmp/" + name);
        age(name, ageHours);
    };
    makeFile("trm1A2B.tmp", 30);
    makeFile("trm9.tmp.zip", 30);
    makeFile("trm3C.tmp", 2);          // a run still going may hold it
    makeFile("trmdocument.tmp", 30);   // not a temporary name
    makeFile("qvs12.tmp", 30);         // an integration's list
    makeFile("report.docx", 30);
    const std::string uuid = "0f8fad5b-d9cb-469f-a165-70867728950e";
    makeFolder("TRM" + uuid, 30);
    // Works on a copy of the text, so uuid itself is unchanged. The first digit becomes 1, which
    // gives a second valid name.
    makeFolder("TRM" + std::string(uuid).replace(0, 1, "1"), 2);  // the mail program may still read it
    makeFolder("TRMnot-a-work-folder", 30);
    // A link inside is removed, never followed.
    put("elsewhere/keep.txt");
    std::filesystem::create_directory_symlink(work.path() / "elsewhere", tmp / ("TRM" + uuid) / "link");
    // Creating the link renewed the folder's time and made it look fresh. Time 0, the start of
    // 1970, makes it old again.
    ASSERT_EQ(os::setFileTimes(wide(tmp / ("TRM" + uuid)), 0, 0), os::ERROR_SUCCESS_);

    // The main window closes at once, so run() does its start-up work, the clean-up included, and
    // returns.
    windows.mainWindowResult = kDialogCancel;
    launch(u"")->run();
    EXPECT_FALSE(std::filesystem::exists(tmp / ("TRM" + uuid)));
    // Looks at a file deep inside, since a folder that still exists could have been emptied.
    EXPECT_TRUE(std::filesystem::exists(tmp / ("TRM" + std::string(uuid).replace(0, 1, "1")) / "Zip" / "copy.zip"));
    EXPECT_TRUE(std::filesystem::exists(tmp / "TRMnot-a-work-folder"));
    EXPECT_TRUE(std::filesystem::exists(work.path() / "elsewhere" / "keep.txt"));
    for (const char* gone : {"trm1A2B.tmp", "trm9.tmp.zip"})
        EXPECT_FALSE(std::filesystem::exists(tmp / gone)) << gone;
    // trm3C.tmp is kept for its age alone; the other three are 30 hours old and kept for their
    // names.
    for (const char* kept : {"trm3C.tmp", "trmdocument.tmp", "qvs12.tmp", "report.docx"})
        EXPECT_TRUE(std::filesystem::exists(tmp / kept)) << kept;
}

} // namespace
