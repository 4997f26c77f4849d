// What the pages of the profile editor report to their sheet: a page's first showing (its
// controls are up) and a click on its resize check box (on: ticked now).
#pragma once

class ISettingsProfilePageNotifier {
public:
    virtual ~ISettingsProfilePageNotifier() = default;
    virtual void onPDFPageReady() = 0;
    virtual void onPDFResizeToggled(bool on) = 0;
    virtual void onPPTPageReady() = 0;
    virtual void onPPTResizeToggled(bool on) = 0;
    virtual void onWordPageReady() = 0;
    virtual void onWordResizeToggled(bool on) = 0;
    virtual void onExcelPageReady() = 0;
    virtual void onExcelResizeToggled(bool on) = 0;
    virtual void onJPEGPageReady() = 0;
    virtual void onJPEGResizeToggled(bool on) = 0;
};
