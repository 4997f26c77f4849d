// The launch of a workflow, for path computations outside a progress run.
#pragma once

#include "workflow/callbacks/ILaunchedFromEmailClient.h"
#include "workflow/run/ITRMWorkflow.h"

class LaunchedFromEmailClient : public ILaunchedFromEmailClient {
public:
    explicit LaunchedFromEmailClient(const ITRMWorkflow& workflow) : workflow_(workflow) {}
    LaunchMode getLaunchMode() const override { return workflow_.getLaunchMode(); }
    ShellAction getShellAction() const override { return workflow_.getShellAction(); }

private:
    const ITRMWorkflow& workflow_;
};
