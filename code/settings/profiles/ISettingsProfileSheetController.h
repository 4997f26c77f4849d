// What the profile editor sheet tells its controller.
#pragma once

#include <string>

class ISettingsProfileSheetController {
public:
    virtual ~ISettingsProfileSheetController() = default;

    // The sheet's window is up: the name row gets the starting name.
    virtual void initialize() = 0;
    // A page has been shown for the first time: its controls get the source profile's values.
    virtual void initPDFPage() = 0;
    virtual void initPPTPage() = 0;
    virtual void initWordPage() = 0;
    virtual void initExcelPage() = 0;
    virtual void initJPEGPage() = 0;
    // The page's resize check box was clicked (on: it is ticked now).
    virtual void pdfResizeToggled(bool on) = 0;
    virtual void pptResizeToggled(bool on) = 0;
    virtual void wordResizeToggled(bool on) = 0;
    virtual void excelResizeToggled(bool on) = 0;
    virtual void jpegResizeToggled(bool on) = 0;
    virtual void nameChanged(const std::u16string& text) = 0;
    // The sheet is closing (confirmed or not): builds the edited name and profile.
    virtual void apply() = 0;
    // Whether another profile (or the built-in one) already has the name.
    virtual bool isDuplicateName(const std::u16string& text) = 0;
};
