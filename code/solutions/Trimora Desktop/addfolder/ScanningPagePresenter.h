// The scanning page's decisions: every visit starts a fresh scan, leaving by Back or Cancel
// stops it and waits for it, and the end of a scan moves the wizard on. Main thread only; the
// view must outlive the presenter. The scanner's end reaches scanFinished through the event
// loop, never while stopAndWait waits.
#pragma once

#include <memory>

#include "addfolder/IScanningPageView.h"
#include "workflow/scanner/Scanner.h"

class ScanningPagePresenter : public IScannerEvents, public IScanningPageViewEvents {
public:
    ScanningPagePresenter(std::shared_ptr<Scanner> scanner, IScanningPageView& view)
        : scanner_(std::move(scanner)), view_(view) {}

    void scanFinished() override;

    void onActivate() override;
    void onBack() override;
    void onCancel() override;

private:
    void stopScan();

    std::shared_ptr<Scanner> scanner_;
    IScanningPageView& view_;
};
