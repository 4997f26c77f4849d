// A results row of a file whose optimisation ended in an internal error: the source's name,
// "Internal error, click to view details" as a link that shows the error report with the
// entry's status text, an error icon and the original size repeated.
#pragma once

#include "lists/records/CTRMOptFileRecordBase.h"
#include "services/WindowHandle.h"

class CTRMOptFileRecordError : public CTRMOptFileRecordBase {
public:
    // The report opens over the owner (the results dialog).
    CTRMOptFileRecordError(std::shared_ptr<FileToOptimize> entry, WindowHandle owner)
        : CTRMOptFileRecordBase(std::move(entry)), owner_(owner) {}

    StatusText getStatusText() const override;
    int getReductionIconId() const override;
    bool showsOptimizedSize() const override { return false; }
    void onHyperlinkClick() override;

private:
    WindowHandle owner_;
};
