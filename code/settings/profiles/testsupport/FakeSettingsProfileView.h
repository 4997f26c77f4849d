// The profile editor sheet for tests without a window: every control is a plain value, and the
// sheet's own steps (opening on the start page, a page's first showing, OK with its name check,
// closing) are functions a test calls as the user would.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "settings/profiles/DisplaySize.h"
#include "settings/profiles/SettingsProfileSheetController.h"

// Sits between a controller and a test. The controller's getters and setters end in the entries of
// pages, one for each kind of document, and a test may read or change the same entries directly.
// The setters store a value and do not call the controller back; of the user's steps, typing a
// name does, so use typeName rather than writing to name when the controller has to react.
class FakeSettingsProfileView : public ISettingsProfileView {
public:
    using Page = SettingsProfileSheetController::Page;

    struct PageControls {
        // Kept as text so that a test can enter whatever a user might type, including nothing at
        // all.
        std::u16string quality;  // the quality field's text
        bool resize = false;
        // -1 means that no size is chosen, which reads as 0 by 0.
        int sizeIndex = -1;      // into editorDisplaySizes()
        // Starts as true, so a false shows that the size list has been switched off since.
        bool sizeEnabled = true;
        bool allowJPEGConversion = false;
        // PDF: delete private data, subset fonts; Office: delete cropped areas, flatten
        // embedded objects, quantization, slide masters (PowerPoint); JPEG: remove EXIF.
        std::array<bool, 4> flags{};
    };

    // What the user does while the sheet is open; true presses OK (again while a name is
    // refused), false cancels. Without a user the sheet is cancelled.
    std::function<bool(FakeSettingsProfileView&)> user;
    // Converted to a Page without a check and used as an index, so it must be a valid page number
    // below PageCount.
    int startPage = 0;

    // Shared with whoever made it. showModal, openPage and typeName use it without a null test, so
    // it has to be set before any of them is called.
    std::shared_ptr<SettingsProfileSheetController> controller;
    std::vector<bool> runsWereNew;  // one entry per showModal
    std::vector<int> messages;      // message ids shown over the sheet
    // Written from both sides: by the controller through setProfileName and by the test through
    // typeName.
    std::u16string name;
    // False until the controller calls enableOK, and pressOK refuses for as long as it is false.
    bool okEnabled = false;
    // Only recorded for tests. It does not hold back pressOK, which looks at okEnabled alone.
    bool nameTooLong = false;
    // Not reset between runs, so a page that is not opened again still shows its earlier values.
    std::array<PageControls, SettingsProfileSheetController::PageCount> pages{};
    // Cleared at the start of each showModal, so after a run it tells which pages were opened in
    // it.
    std::array<bool, SettingsProfileSheetController::PageCount> shown{};

    // The sheet's first showing of a page: the controller fills it.
    void openPage(Page page);
    // Types into the name field.
    void typeName(const std::u16string& text);
    // The OK button: false (message 3020 recorded) while the name is taken.
    bool pressOK();
    // Gives 0 by 0 when no size is selected on the page.
    DisplaySize displaySize(Page page) const;
    // A size that is not in the list clears the selection instead of keeping the earlier one.
    void selectDisplaySize(Page page, const DisplaySize& size);

    std::u16string getProfileName() const override { return name; }
    // Unlike typeName this does not call nameChanged, so a controller that fills in the name is
    // not called back for its own change.
    void setProfileName(const std::u16string& text) override { name = text; }

    // Parsed from the text on each call and not clamped: a field holding 12 gives 12, so any limit
    // has to be applied by the caller.
    std::int32_t getPDFQuality() const override { return quality(Page::PagePDF); }
    void setPDFQuality(std::int32_t q) override { setQuality(Page::PagePDF, q); }
    bool getPDFResize() const override { return pages[Page::PagePDF].resize; }
    void setPDFResize(bool on) override { pages[Page::PagePDF].resize = on; }
    // Kept as an index and not as two numbers, so the getter gives back an entry of the size list,
    // or 0 by 0, and never a pair from outside it.
    void setPDFDisplaySize(std::int32_t w, std::int32_t h) override { setSize(Page::PagePDF, w, h); }
    void getPDFDisplaySize(std::int32_t& w, std::int32_t& h) const override { getSize(Page::PagePDF, w, h); }
    // The PDF page uses slots 0 and 1 of its flags and leaves 2 and 3 alone.
    bool getPDFDeletePrivateAppData() const override { return pages[Page::PagePDF].flags[0]; }
    void setPDFDeletePrivateAppData(bool on) override { pages[Page::PagePDF].flags[0] = on; }
    bool getPDFSubsetEmbeddedFonts() const override { return pages[Page::PagePDF].flags[1]; }
    void setPDFSubsetEmbeddedFonts(bool on) override { pages[Page::PagePDF].flags[1] = on; }
    bool getPDFAllowJPEGConversion() const override { return pages[Page::PagePDF].allowJPEGConversion; }
    void setPDFAllowJPEGConversion(bool on) override { pages[Page::PagePDF].allowJPEGConversion = on; }

    // From here to the Excel functions the three Office pages follow one pattern, each working on
    // its own entry of pages.
    std::int32_t getPPTQuality() const override { return quality(Page::PagePPT); }
    void setPPTQuality(std::int32_t q) override { setQuality(Page::PagePPT, q); }
    bool getPPTResize() const override { return pages[Page::PagePPT].resize; }
    void setPPTResize(bool on) override { pages[Page::PagePPT].resize = on; }
    void setPPTDisplaySize(std::int32_t w, std::int32_t h) override { setSize(Page::PagePPT, w, h); }
    void getPPTDisplaySize(std::int32_t& w, std::int32_t& h) const override { getSize(Page::PagePPT, w, h); }
    bool getPPTDeleteCroppedAreas() const override { return pages[Page::PagePPT].flags[0]; }
    void setPPTDeleteCroppedAreas(bool on) override { pages[Page::PagePPT].flags[0] = on; }
    bool getPPTFlattenEmbeddedObjects() const override { return pages[Page::PagePPT].flags[1]; }
    void setPPTFlattenEmbeddedObjects(bool on) override { pages[Page::PagePPT].flags[1] = on; }
    // Slot 3 is used by this page alone, while slots 0 to 2 have the same meaning on all three
    // Office pages. It stands before slot 2 here, so take care not to renumber the two by their
    // order.
    bool getPPTOptimizeImagesOnSlideMasters() const override { return pages[Page::PagePPT].flags[3]; }
    void setPPTOptimizeImagesOnSlideMasters(bool on) override { pages[Page::PagePPT].flags[3] = on; }
    bool getPPTAllowJPEGConversion() const override { return pages[Page::PagePPT].allowJPEGConversion; }
    void setPPTAllowJPEGConversion(bool on) override { pages[Page::PagePPT].allowJPEGConversion = on; }
    bool getPPTAllowQuantization() const override { return pages[Page::PagePPT].flags[2]; }
    void setPPTAllowQuantization(bool on) override { pages[Page::PagePPT].flags[2] = on; }

    // Word has the PowerPoint options without the slide masters, so slot 3 stays untouched on this
    // page.
    std::int32_t getWordQuality() const override { return quality(Page::PageWord); }
    void setWordQuality(std::int32_t q) override { setQuality(Page::PageWord, q); }
    bool getWordResize() const override { return pages[Page::PageWord].resize; }
    void setWordResize(bool on) override { pages[Page::PageWord].resize = on; }
    void setWordDisplaySize(std::int32_t w, std::int32_t h) override { setSize(Page::PageWord, w, h); }
    void getWordDisplaySize(std::int32_t& w, std::int32_t& h) const override { getSize(Page::PageWord, w, h); }
    bool getWordDeleteCroppedAreas() const override { return pages[Page::PageWord].flags[0]; }
    void setWordDeleteCroppedAreas(bool on) override { pages[Page::PageWord].flags[0] = on; }
    bool getWordFlattenEmbeddedObjects() const override { return pages[Page::PageWord].flags[1]; }
    void setWordFlattenEmbeddedObjects(bool on) override { pages[Page::PageWord].flags[1] = on; }
    bool getWordAllowJPEGConversion() const override { return pages[Page::PageWord].allowJPEGConversion; }
    void setWordAllowJPEGConversion(bool on) override { pages[Page::PageWord].allowJPEGConversion = on; }
    bool getWordAllowQuantization() const override { return pages[Page::PageWord].flags[2]; }
    void setWordAllowQuantization(bool on) override { pages[Page::PageWord].flags[2] = on; }

    // The same slots as for Word, but in the Excel entry. A wrong page constant in one of these
    // lines would make one page silently change another.
    std::int32_t getExcelQuality() const override { return quality(Page::PageExcel); }
    void setExcelQuality(std::int32_t q) override { setQuality(Page::PageExcel, q); }
    bool getExcelResize() const override { return pages[Page::PageExcel].resize; }
    void setExcelResize(bool on) override { pages[Page::PageExcel].resize = on; }
    void setExcelDisplaySize(std::int32_t w, std::int32_t h) override { setSize(Page::PageExcel, w, h); }
    void getExcelDisplaySize(std::int32_t& w, std::int32_t& h) const override { getSize(Page::PageExcel, w, h); }
    bool getExcelDeleteCroppedAreas() const override { return pages[Page::PageExcel].flags[0]; }
    void setExcelDeleteCroppedAreas(bool on) override { pages[Page::PageExcel].flags[0] = on; }
    bool getExcelFlattenEmbeddedObjects() const override { return pages[Page::PageExcel].flags[1]; }
    void setExcelFlattenEmbeddedObjects(bool on) override { pages[Page::PageExcel].flags[1] = on; }
    bool getExcelAllowJPEGConversion() const override { return pages[Page::PageExcel].allowJPEGConversion; }
    void setExcelAllowJPEGConversion(bool on) override { pages[Page::PageExcel].allowJPEGConversion = on; }
    bool getExcelAllowQuantization() const override { return pages[Page::PageExcel].flags[2]; }
    void setExcelAllowQuantization(bool on) override { pages[Page::PageExcel].flags[2] = on; }

    // This page has no JPEG conversion option, so these functions leave its allowJPEGConversion at
    // false.
    std::int32_t getJPEGQuality() const override { return quality(Page::PageJPEG); }
    void setJPEGQuality(std::int32_t q) override { setQuality(Page::PageJPEG, q); }
    bool getJPEGResize() const override { return pages[Page::PageJPEG].resize; }
    void setJPEGResize(bool on) override { pages[Page::PageJPEG].resize = on; }
    void setJPEGDisplaySize(std::int32_t w, std::int32_t h) override { setSize(Page::PageJPEG, w, h); }
    void getJPEGDisplaySize(std::int32_t& w, std::int32_t& h) const override { getSize(Page::PageJPEG, w, h); }
    // Slot 0 has a third meaning here: private data on the PDF page, cropped areas on the Office
    // pages and EXIF on this one. A test that reads flags directly must keep the page in mind.
    bool getJPEGRemoveEXIF() const override { return pages[Page::PageJPEG].flags[0]; }
    void setJPEGRemoveEXIF(bool on) override { pages[Page::PageJPEG].flags[0] = on; }

    // Has to happen before showModal, which calls the controller straight away.
    void setController(std::shared_ptr<SettingsProfileSheetController> c) override { controller = std::move(c); }
    bool showModal(bool isNew) override;
    void enableOK(bool on) override { okEnabled = on; }
    void showNameTooLong(bool on) override { nameTooLong = on; }

    // These five only record the state for tests. selectDisplaySize and the size getters do not
    // look at it, so a size can still be chosen and read while its list is disabled.
    void enablePDFDisplaySize(bool on) override { pages[Page::PagePDF].sizeEnabled = on; }
    void enablePPTDisplaySize(bool on) override { pages[Page::PagePPT].sizeEnabled = on; }
    void enableWordDisplaySize(bool on) override { pages[Page::PageWord].sizeEnabled = on; }
    void enableExcelDisplaySize(bool on) override { pages[Page::PageExcel].sizeEnabled = on; }
    void enableJPEGDisplaySize(bool on) override { pages[Page::PageJPEG].sizeEnabled = on; }

private:
    // Undoes setQuality for 0 and for positive numbers of up to nine digits: 7 is written as the
    // text 7 and read as 7. A negative number such as -3 empties the field and comes back as 0.
    std::int32_t quality(Page page) const;
    void setQuality(Page page, std::int32_t q);
    void setSize(Page page, std::int32_t w, std::int32_t h);
    // Sets both out parameters in either case, so callers need not clear them first.
    void getSize(Page page, std::int32_t& w, std::int32_t& h) const;
};
