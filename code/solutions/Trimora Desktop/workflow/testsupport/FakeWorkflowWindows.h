// Recording stand-ins for the windows and the taskbar of a run: each call is logged with its
// arguments and answered from a field the test sets.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "services/ITaskbarList.h"
#include "workflow/run/IQVTaskbarProgress.h"
#include "workflow/run/IWorkflowWindows.h"

// Answers at once without opening a window. The results start as kDialogOK and ProgressDone, so a
// test sets just the answers that are to differ.
class FakeWorkflowWindows : public IWorkflowWindows {
public:
    int runProfileChooser(ShellAction action, PPSettings& settings, std::shared_ptr<IProfileProvider>) override {
        calls.push_back(u"profileChooser");
        chooserAction = action;
        // Lets a test change the caller's settings before the answer, as a user would in the
        // window. The check is needed because calling an empty std::function throws.
        if (onProfileChooser)
            onProfileChooser(settings);
        return profileChooserResult;
    }
    int runMainWindow(ITRMWorkflow&) override {
        calls.push_back(u"mainWindow");
        return mainWindowResult;
    }
    ProgressOutcome runProgressDialog(WindowHandle owner, IQVTaskbarProgress& taskbar, std::shared_ptr<ITRMSettingsProfile>,
                                      std::shared_ptr<PPSettings> settings, RunList&, ITRMWorkflow&) override {
        calls.push_back(u"progress");
        progressOwner = owner;
        // The same object, not a copy: changes made to it later in the run show here too.
        progressSettings = settings;
        // Gives the taskbar a value, 1 of 2, that a test can look for.
        taskbar.setProgress(1, 2);
        return progressOutcome;
    }
    int runResultsDialog(IResultsDlgPositioner*, SettingsType, LaunchMode, std::shared_ptr<PPSettings>, RunList&,
                         ITRMWorkflow&) override {
        calls.push_back(u"results");
        return resultsResult;
    }
    TaskDialogAnswer showTaskDialog(WindowHandle, const TaskDialogRequest& request) override {
        calls.push_back(u"taskDialog");
        // Requests pile up in order, but each gets the same taskDialogAnswer.
        taskDialogs.push_back(request);
        return taskDialogAnswer;
    }
    std::u16string askSaveFileName(WindowHandle, const SaveFileQuestion& question) override {
        calls.push_back(u"saveFile");
        saveQuestions.push_back(question);
        return savePath;
    }

    // The windows in the order they were asked for. chooserAction, progressOwner and
    // progressSettings keep just the latest call's values.
    std::vector<std::u16string> calls;
    int profileChooserResult = kDialogOK;
    std::function<void(PPSettings&)> onProfileChooser;
    ShellAction chooserAction = ShellActionNone;
    int mainWindowResult = kDialogOK;
    ProgressOutcome progressOutcome = ProgressDone;
    WindowHandle progressOwner = 0;
    std::shared_ptr<PPSettings> progressSettings;
    int resultsResult = kDialogOK;
    TaskDialogAnswer taskDialogAnswer;
    std::vector<TaskDialogRequest> taskDialogs;
    std::u16string savePath;
    std::vector<SaveFileQuestion> saveQuestions;
};

// Values and clearings share one list, so a test can check that a clearing came last.
class FakeTaskbarList : public ITaskbarList {
public:
    void setProgressValue(WindowHandle window, std::uint64_t done, std::uint64_t total) override {
        calls.push_back({window, done, total});
    }
    // A setProgressValue of 0 out of 0 would be logged just the same.
    void clearProgress(WindowHandle window) override { calls.push_back({window, 0, 0}); }

    struct Call {
        WindowHandle window;
        std::uint64_t done;
        std::uint64_t total; // 0: cleared
        // Lets a test compare the whole list with an expected one.
        friend bool operator==(const Call&, const Call&) = default;
    };
    std::vector<Call> calls;
};
