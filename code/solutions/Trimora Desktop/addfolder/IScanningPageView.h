// The add-folder wizard's second page, shown while the scanner runs.
#pragma once

class IScanningPageView {
public:
    virtual ~IScanningPageView() = default;

    // The wizard moves on to the file-types page.
    virtual void showFileTypesPage() = 0;
};

class IScanningPageViewEvents {
public:
    virtual ~IScanningPageViewEvents() = default;

    // The page became the active one: a scan starts.
    virtual void onActivate() = 0;
    // Leaving by Back or Cancel: the scan stops, and its end is waited for.
    virtual void onBack() = 0;
    virtual void onCancel() = 0;
};
