// Toolkit-free controller of the profile editor sheet. It puts the source profile's values into
// the sheet page by page as the pages are shown, keeps OK disabled while the name is empty,
// refuses a name that another profile already has, and, when the sheet closes, builds a new
// profile from the source and the pages that were shown. It stores nothing: the caller saves
// the result after a confirmed sheet.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "settings/profiles/DisplaySize.h"
#include "settings/profiles/IProfileProvider.h"
#include "settings/profiles/ISettingsProfileSheetController.h"
#include "settings/profiles/ISettingsProfileView.h"

class SettingsProfileSheetController : public ISettingsProfileSheetController {
public:
    // The view must outlive the controller. The source profile is read, never changed (none: the
    // defaults); the starting name is empty for a new profile.
    SettingsProfileSheetController(ISettingsProfileView* view, std::shared_ptr<ITRMSettingsProfile> sourceProfile,
                                   const std::u16string& startingName, std::shared_ptr<IProfileProvider> provider);

    void initialize() override;
    void initPDFPage() override;
    void initPPTPage() override;
    void initWordPage() override;
    void initExcelPage() override;
    void initJPEGPage() override;
    void pdfResizeToggled(bool on) override;
    void pptResizeToggled(bool on) override;
    void wordResizeToggled(bool on) override;
    void excelResizeToggled(bool on) override;
    void jpegResizeToggled(bool on) override;
    void nameChanged(const std::u16string& text) override;
    void apply() override;
    // False for the starting name itself (exactly, so a change of case is a new name).
    bool isDuplicateName(const std::u16string& text) override;

    // Runs the sheet; true when the user confirmed it.
    bool show(bool isNew);
    // Copy one page's controls into the profile.
    void readPDFPage(const std::shared_ptr<ITRMSettingsProfile>& profile) const;
    void readPPTPage(const std::shared_ptr<ITRMSettingsProfile>& profile) const;
    void readWordPage(const std::shared_ptr<ITRMSettingsProfile>& profile) const;
    void readExcelPage(const std::shared_ptr<ITRMSettingsProfile>& profile) const;
    void readJPEGPage(const std::shared_ptr<ITRMSettingsProfile>& profile) const;

    // The result of apply(): the name in the name row and the new profile; the profile is null
    // before the sheet has closed.
    const std::u16string& profileName() const { return editedName_; }
    std::shared_ptr<ITRMSettingsProfile> profile() const { return editedProfile_; }

    enum Page { PagePDF, PagePPT, PageWord, PageExcel, PageJPEG, PageCount };

private:
    // OK only for a name that is not empty and that the store can hold; the reason when it cannot.
    void checkName(const std::u16string& text);
    void initImagePage(Page page);
    void readImagePage(Page page, ITRMSettingsProfile& profile) const;
    void initOfficePage(Page page);
    void readOfficePage(Page page, ITRMSettingsProfile& profile) const;

    ISettingsProfileView* view_;
    std::shared_ptr<ITRMSettingsProfile> source_;
    std::u16string startingName_;
    std::u16string editedName_;
    std::shared_ptr<ITRMSettingsProfile> editedProfile_;
    std::array<bool, PageCount> opened_{};
    // A stored size that the size list lacks shows as the list's fallback entry; while that entry
    // stays selected, the page keeps the stored size rather than writing the fallback over it.
    std::array<bool, PageCount> sizeUnlisted_{};
    std::array<DisplaySize, PageCount> sizeShown_{{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}};
    std::shared_ptr<IProfileProvider> provider_;
};
