// One work item of the step progress dialog. The dialog calls prepare, stepCount and start on
// the main thread; the item then reports itemDone exactly once (at once or from a worker), after
// which the dialog calls finish on the main thread.
#pragma once

class IProgressViewCallback {
public:
    virtual ~IProgressViewCallback() = default;

    virtual void prepare() = 0;
    virtual void start() = 0;
    virtual void finish() = 0;
    virtual int stepCount() const = 0;
};
