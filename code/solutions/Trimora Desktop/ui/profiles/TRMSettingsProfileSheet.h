// The profile editor: a tabbed sheet with the profile's name above the tabs, the pages PDF,
// PowerPoint, Word, Excel and JPEG, and a link to the help below them. A passive view: its
// controller (SettingsProfileSheetController) fills and reads the controls; the sheet only
// refuses OK for a name that another profile has. One sheet may be shown several times, each
// time with the controller its caller set. It opens on the page the user last left an editor
// on with OK (in this process).
#pragma once

#include <array>
#include <memory>

#include "settings/profiles/DisplaySize.h"
#include "settings/profiles/SettingsProfileSheetController.h"
#include "ui/dialogs/CRMAwarePropertySheet.h"
#include "ui/profiles/ISettingsProfilePageNotifier.h"

// Pointers to these classes are all this header needs. Code that calls methods on what the page
// accessors return has to include the page's own header.
class QLabel;
class QLineEdit;
class PageSettings;
class PageSettingsPDF;
class PageSettingsOffice;
class PageSettingsJPEG;

// One object in three roles: the window itself, the view through which the controller reaches the
// controls, and the receiver of what the pages report. The controller needs to know only
// ISettingsProfileView and no widgets.
class TRMSettingsProfileSheet : public CRMAwarePropertySheet, public ISettingsProfileView, public ISettingsProfilePageNotifier {
public:
    explicit TRMSettingsProfileSheet(QWidget* parent);
    ~TRMSettingsProfileSheet() override;

    // The name belongs to the sheet and not to a page, so it can be read and set whichever tab is
    // active.
    std::u16string getProfileName() const override;
    void setProfileName(const std::u16string& name) override;

    // From here the view repeats one pattern per format: quality, resize and display size,
    // followed by the options which that format has. A new option needs a check box on its page
    // and a pair of accessors here.
    std::int32_t getPDFQuality() const override;
    void setPDFQuality(std::int32_t quality) override;
    bool getPDFResize() const override;
    void setPDFResize(bool on) override;
    void setPDFDisplaySize(std::int32_t width, std::int32_t height) override;
    void getPDFDisplaySize(std::int32_t& width, std::int32_t& height) const override;
    bool getPDFDeletePrivateAppData() const override;
    void setPDFDeletePrivateAppData(bool on) override;
    bool getPDFSubsetEmbeddedFonts() const override;
    void setPDFSubsetEmbeddedFonts(bool on) override;
    bool getPDFAllowJPEGConversion() const override;
    void setPDFAllowJPEGConversion(bool on) override;

    std::int32_t getPPTQuality() const override;
    void setPPTQuality(std::int32_t quality) override;
    bool getPPTResize() const override;
    void setPPTResize(bool on) override;
    void setPPTDisplaySize(std::int32_t width, std::int32_t height) override;
    void getPPTDisplaySize(std::int32_t& width, std::int32_t& height) const override;
    bool getPPTDeleteCroppedAreas() const override;
    void setPPTDeleteCroppedAreas(bool on) override;
    bool getPPTFlattenEmbeddedObjects() const override;
    void setPPTFlattenEmbeddedObjects(bool on) override;
    bool getPPTOptimizeImagesOnSlideMasters() const override;
    void setPPTOptimizeImagesOnSlideMasters(bool on) override;
    bool getPPTAllowJPEGConversion() const override;
    void setPPTAllowJPEGConversion(bool on) override;
    bool getPPTAllowQuantization() const override;
    void setPPTAllowQuantization(bool on) override;

    std::int32_t getWordQuality() const override;
    void setWordQuality(std::int32_t quality) override;
    bool getWordResize() const override;
    void setWordResize(bool on) override;
    void setWordDisplaySize(std::int32_t width, std::int32_t height) override;
    void getWordDisplaySize(std::int32_t& width, std::int32_t& height) const override;
    bool getWordDeleteCroppedAreas() const override;
    void setWordDeleteCroppedAreas(bool on) override;
    bool getWordFlattenEmbeddedObjects() const override;
    void setWordFlattenEmbeddedObjects(bool on) override;
    bool getWordAllowJPEGConversion() const override;
    void setWordAllowJPEGConversion(bool on) override;
    bool getWordAllowQuantization() const override;
    void setWordAllowQuantization(bool on) override;

    std::int32_t getExcelQuality() const override;
    void setExcelQuality(std::int32_t quality) override;
    bool getExcelResize() const override;
    void setExcelResize(bool on) override;
    void setExcelDisplaySize(std::int32_t width, std::int32_t height) override;
    void getExcelDisplaySize(std::int32_t& width, std::int32_t& height) const override;
    bool getExcelDeleteCroppedAreas() const override;
    void setExcelDeleteCroppedAreas(bool on) override;
    bool getExcelFlattenEmbeddedObjects() const override;
    void setExcelFlattenEmbeddedObjects(bool on) override;
    bool getExcelAllowJPEGConversion() const override;
    void setExcelAllowJPEGConversion(bool on) override;
    bool getExcelAllowQuantization() const override;
    void setExcelAllowQuantization(bool on) override;

    std::int32_t getJPEGQuality() const override;
    void setJPEGQuality(std::int32_t quality) override;
    bool getJPEGResize() const override;
    void setJPEGResize(bool on) override;
    void setJPEGDisplaySize(std::int32_t width, std::int32_t height) override;
    void getJPEGDisplaySize(std::int32_t& width, std::int32_t& height) const override;
    bool getJPEGRemoveEXIF() const override;
    void setJPEGRemoveEXIF(bool on) override;

    // Must come before showModal. The sheet shares ownership, so the controller lives at least
    // until another one replaces it or the sheet is destroyed.
    void setController(std::shared_ptr<SettingsProfileSheetController> controller) override;
    // Blocks until the window closes; true means OK. isNew only selects the caption.
    bool showModal(bool isNew) override;
    // Answers from the controller to changes of the name: whether OK can be pressed and whether
    // the note under the name is visible.
    void enableOK(bool on) override;
    void showNameTooLong(bool tooLong) override;

    // Called by the controller to make a page's size list follow its resize box.
    void enablePDFDisplaySize(bool on) override;
    void enablePPTDisplaySize(bool on) override;
    void enableWordDisplaySize(bool on) override;
    void enableExcelDisplaySize(bool on) override;
    void enableJPEGDisplaySize(bool on) override;

    // Called through the callbacks given to the pages in the constructor. They use the controller
    // unchecked, so no page may become ready before one is set.
    void onPDFPageReady() override;
    void onPDFResizeToggled(bool on) override;
    void onPPTPageReady() override;
    void onPPTResizeToggled(bool on) override;
    void onWordPageReady() override;
    void onWordResizeToggled(bool on) override;
    void onExcelPageReady() override;
    void onExcelResizeToggled(bool on) override;
    void onJPEGPageReady() override;
    void onJPEGResizeToggled(bool on) override;

    // Direct access to the widgets, which stay owned by the sheet; callers must not delete them.
    QLineEdit* nameEdit() const { return nameEdit_; }
    QLabel* helpLink() const { return helpLink_; }
    // Under the name: why it cannot be taken, while it cannot.
    QLabel* nameNote() const { return nameNote_; }
    PageSettingsPDF* pdfPage() const { return pdf_; }
    PageSettingsOffice* pptPage() const { return ppt_; }
    PageSettingsOffice* wordPage() const { return word_; }
    PageSettingsJPEG* jpegPage() const { return jpeg_; }

protected:
    // Hook for a change of tab, used to initialize a page only when it is first opened.
    void onSetActive(int index) override;
    // Returns false to keep the sheet open when the name is taken.
    bool onOK() override;

private:
    // Fills the page's size list and then calls the given controller method.
    void pageReady(PageSettings& page, void (SettingsProfileSheetController::*init)());

    // The layout makes the sheet the Qt parent of the name field, the note and the link, so they
    // are deleted with it and need no delete here.
    QLineEdit* nameEdit_;
    QLabel* nameNote_;
    QLabel* helpLink_;
    PageSettingsPDF* pdf_;
    PageSettingsOffice* ppt_;
    PageSettingsOffice* word_;
    PageSettingsOffice* excel_;
    PageSettingsJPEG* jpeg_;
    // Declared after the five page pointers because members are initialized in this order and the
    // array copies them. PageCount has to be five: with fewer the initializer would not compile,
    // and with more the rest would be null and the constructor's loops would dereference them.
    std::array<PageSettings*, SettingsProfileSheetController::PageCount> pages_;
    // One flag per entry of pages_, true once that page was initialized in the current showing;
    // showModal clears them all.
    std::array<bool, SettingsProfileSheetController::PageCount> pageShown_{};
    // Null until setController is called.
    std::shared_ptr<SettingsProfileSheetController> controller_;
    // Read once in the constructor and given to each page as it becomes ready, so all pages offer
    // the same sizes.
    std::vector<DisplaySize> displaySizes_;
    // The tab that was active when the window last closed, whether by OK or Cancel; only after OK
    // does it become the start page of later sheets.
    int closingPage_ = 0;
};
