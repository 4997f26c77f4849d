// What the command states of a list window (the main window, the results dialog) are decided on.
#pragma once

class IUIStateInformation {
public:
    virtual ~IUIStateInformation() = default;

    virtual bool hasSelection() const = 0;
    virtual bool hasSingleSelection() const = 0;
    // Every selected row holds a file entry that was optimised; a row without an entry (a totals
    // row) counts as not optimised.
    virtual bool selectionAllOptimized() const = 0;
    // The file rows of the list, the totals row not counted.
    virtual int fileCount() const = 0;
    // The run's settings type is Outlook's enhanced integration.
    virtual bool isOutlookEnhanced() const = 0;
    virtual bool isDesktopLaunch() const = 0;
};
