// The main window's Optimize command: settles where the output goes (a single folder that no
// longer exists, the recent folder moved to the front, the warning before originals are
// replaced, outputs and backups whose names are taken), then runs the workflow's progress with
// the profile in force and says what the run means for the window. Toolkit-free; its questions
// go through the program's task dialog. Main thread only.
#pragma once

#include "settings/object/SettingsContext.h"
#include "services/WindowHandle.h"
#include "workflow/run/IResultsDlgPositioner.h"
#include "workflow/run/ITRMWorkflow.h"

// The main window as the command sees it.
class IOptimizeCommandWindow {
public:
    virtual ~IOptimizeCommandWindow() = default;
    virtual WindowHandle windowHandle() const = 0;
    // The location list's selection when the chosen save option keeps the original (entry 0 is
    // the original's folder, then the recent folders); -1 otherwise.
    virtual int selectedLocation() const = 0;
    // Selects the save list's chosen option again (nothing when none is chosen).
    virtual void reselectSaveOption(bool fromSettings) = 0;
    virtual const IResultsDlgPositioner& positioner() const = 0;
};

struct OptimizeResult {
    bool ran = false;       // a progress run took place
    bool endWindow = false; // the main window ends, with exitCode
    int exitCode = 0;
};

class OptimizeCommand {
public:
    // Custom buttons of "Replace or Skip Files".
    enum : int { kReplaceButton = 180, kSkipButton = 181, kKeepBothButton = 182 };

    // All are borrowed for the command's lifetime.
    OptimizeCommand(ITRMWorkflow& workflow, const SettingsContext& context, IOptimizeCommandWindow& window)
        : workflow_(workflow), context_(context), window_(window) {}

    OptimizeResult run();

private:
    // Each answers false when the command ends without a run (result says how the window ends).
    bool checkSingleFolder(PPSettings& settings);
    bool confirmReplace(PPSettings& settings, OptimizeResult& result);
    bool resolveCollisions(WindowHandle owner, OptimizeResult& result);
    void markDestinations(int& taken, int mode);

    ITRMWorkflow& workflow_;
    const SettingsContext& context_;
    IOptimizeCommandWindow& window_;
};
