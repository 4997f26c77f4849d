// The callbacks of one file optimised on its own, outside a progress run: its paths, status text
// and outcome in plain fields, the run's answers set by the caller. The measuring program and the
// tests drive DesktopOptimizer through it.
#pragma once

#include <string>

#include "engine/skip/IFlattenEO.h"
#include "workflow/callbacks/ICollisionResolution.h"
#include "workflow/callbacks/IDesktopLogging.h"
#include "workflow/callbacks/IInOutFilenames.h"
#include "workflow/callbacks/ILaunchedFromEmailClient.h"
#include "workflow/callbacks/IOptimizeResult.h"
#include "workflow/callbacks/ISettingsType.h"
#include "workflow/callbacks/ReportOptimizationDone.h"
#include "workflow/run/WorkflowCodes.h"

// Implements seven callback interfaces over public fields, so one object can answer the
// optimiser's questions and collect its reports. The caller gives the input path, changes answers
// such as flatten or collisionAction before the run, and reads the paths, the status text and the
// outcome afterwards. Setters and getters work on the same fields, without locking. The outcome is
// a member, not a base, so it has to be handed over separately where an IReportOptimizationDone is
// wanted.
class SingleFileRun : public IInOutFilenames,
                      public IOptimizeResult,
                      public IDesktopLogging,
                      public IFlattenEO,
                      public ISettingsType,
                      public ILaunchedFromEmailClient,
                      public ICollisionResolution {
public:
    explicit SingleFileRun(std::u16string input) : inputPath(std::move(input)) {}

    // Overwrites the path given to the constructor, so a caller that needs the original path after
    // the run should keep its own copy.
    void setInputPath(const std::u16string& path) override { inputPath = path; }
    std::u16string getInputPath() const override { return inputPath; }
    void setOutputPath(const std::u16string& path) override { outputPath = path; }
    std::u16string getOutputPath() const override { return outputPath; }
    void setBackupPath(const std::u16string& path) override { backupPath = path; }
    std::u16string getBackupPath() const override { return backupPath; }
    void setDestinationState(int state) override { destinationState = state; }
    int getDestinationState() const override { return destinationState; }

    void setResultText(const std::u16string& text) override;
    void setResultMessage(int stringId) override;
    void reportException(const Exception& e) override;
    void reportFormatted(int stringId, int code, const std::u16string& text) override;

    bool isLoggingEnabled() const override { return false; }
    std::u16string getLogName() const override { return {}; }
    void setFlattenEmbeddedObjects(bool value) override { flatten = value; }
    bool getFlattenEmbeddedObjects() const override { return flatten; }
    SettingsType getSettingsType() const override { return settingsType; }
    LaunchMode getLaunchMode() const override { return launchMode; }
    ShellAction getShellAction() const override { return shellAction; }
    void setCollisionAction(int action) override { collisionAction = action; }
    int getCollisionAction() const override { return collisionAction; }

    std::u16string inputPath;
    std::u16string outputPath;
    std::u16string backupPath;
    int destinationState = 0;
    std::u16string statusText;
    int resultMessageId = 0; // the string-table text of statusText, when it is one
    bool flatten = true;
    SettingsType settingsType = SettingsTypeDesktop;
    // With this launch mode worksOnCopies() is false, so the file counts as the user's original;
    // the shell action matters there only for a shell launch.
    LaunchMode launchMode = LaunchModeDesktop;
    ShellAction shellAction = ShellActionNone;
    int collisionAction = CollisionKeepBoth;
    // Starts as running, and nothing in this class resets it, so a second file needs a new object
    // or it begins with the first file's outcome.
    ReportOptimizationDone done;
};
