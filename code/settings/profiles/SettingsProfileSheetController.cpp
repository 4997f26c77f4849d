/*
 * Carries a profile's values into the editor sheet and back out into a new profile. While show
 * blocks in the modal sheet, the view calls initialize, then a page's init method when that page
 * first appears, and apply on closing. Two tables of member pointers let the same init and read
 * code serve all pages. The opened_ flags tie both halves together: apply starts from a copy of
 * the source and overwrites only the pages that were opened.
 */
#include "settings/profiles/SettingsProfileSheetController.h"

#include "settings/profiles/ProfileValueRules.h"
#include "settings/profiles/TRMUserSettingsProfile.h"

namespace {

using View = ISettingsProfileView;
using Profile = ITRMSettingsProfile;

// The controls every page has and the profile's picture record they edit.
struct ImagePage {
    // Calls through these pointers still dispatch virtually, so the tables work with whatever view
    // and profile classes are in use.
    std::int32_t (View::*getQuality)() const;
    void (View::*setQuality)(std::int32_t);
    bool (View::*getResize)() const;
    void (View::*setResize)(bool);
    void (View::*setDisplaySize)(std::int32_t, std::int32_t);
    void (View::*getDisplaySize)(std::int32_t&, std::int32_t&) const;
    void (View::*enableDisplaySize)(bool);
    // Null on the JPEG page, which always allows JPEG conversion.
    bool (View::*getAllowJPEGConversion)() const;
    // Null together with the getter: initImagePage tests this pointer, readImagePage tests the
    // other.
    void (View::*setAllowJPEGConversion)(bool);
    const ImageSettings& (Profile::*getImageSettings)() const;
    void (Profile::*setImageSettings)(const ImageSettings&);
};

// Indexed directly by Page, so the rows must follow the order of its values. A row out of place
// would join one page's controls to another family's settings.
constexpr ImagePage kImagePages[] = {
    {&View::getPDFQuality, &View::setPDFQuality, &View::getPDFResize, &View::setPDFResize, &View::setPDFDisplaySize,
     &View::getPDFDisplaySize, &View::enablePDFDisplaySize, &View::getPDFAllowJPEGConversion,
     &View::setPDFAllowJPEGConversion, &Profile::getPDFImageSettings, &Profile::setPDFImageSettings},
    {&View::getPPTQuality, &View::setPPTQuality, &View::getPPTResize, &View::setPPTResize, &View::setPPTDisplaySize,
     &View::getPPTDisplaySize, &View::enablePPTDisplaySize, &View::getPPTAllowJPEGConversion,
     &View::setPPTAllowJPEGConversion, &Profile::getPPTImageSettings, &Profile::setPPTImageSettings},
    {&View::getWordQuality, &View::setWordQuality, &View::getWordResize, &View::setWordResize, &View::setWordDisplaySize,
     &View::getWordDisplaySize, &View::enableWordDisplaySize, &View::getWordAllowJPEGConversion,
     &View::setWordAllowJPEGConversion, &Profile::getWordImageSettings, &Profile::setWordImageSettings},
    {&View::getExcelQuality, &View::setExcelQuality, &View::getExcelResize, &View::setExcelResize,
     &View::setExcelDisplaySize, &View::getExcelDisplaySize, &View::enableExcelDisplaySize,
     &View::getExcelAllowJPEGConversion, &View::setExcelAllowJPEGConversion, &Profile::getExcelImageSettings,
     &Profile::setExcelImageSettings},
    {&View::getJPEGQuality, &View::setJPEGQuality, &View::getJPEGResize, &View::setJPEGResize, &View::setJPEGDisplaySize,
     &View::getJPEGDisplaySize, &View::enableJPEGDisplaySize, nullptr, nullptr, &Profile::getJPEGImageSettings,
     &Profile::setJPEGImageSettings},
};

// The options of an Office page (PowerPoint, Word, Excel; indexed from the PowerPoint page).
struct OfficePage {
    bool (View::*getDeleteCroppedAreas)() const;
    void (View::*setDeleteCroppedAreas)(bool);
    bool (View::*getFlattenEmbeddedObjects)() const;
    void (View::*setFlattenEmbeddedObjects)(bool);
    bool (View::*getAllowQuantization)() const;
    void (View::*setAllowQuantization)(bool);
    const OfficeImageOptions& (Profile::*getOfficeSettings)() const;
    void (Profile::*setOfficeSettings)(const OfficeImageOptions&);
};

// Has no rows for PDF and JPEG. PowerPoint, Word and Excel must stay consecutive Page values in
// this order, because officePage finds the row by subtraction.
constexpr OfficePage kOfficePages[] = {
    {&View::getPPTDeleteCroppedAreas, &View::setPPTDeleteCroppedAreas, &View::getPPTFlattenEmbeddedObjects,
     &View::setPPTFlattenEmbeddedObjects, &View::getPPTAllowQuantization, &View::setPPTAllowQuantization,
     &Profile::getPPTOfficeSettings, &Profile::setPPTOfficeSettings},
    {&View::getWordDeleteCroppedAreas, &View::setWordDeleteCroppedAreas, &View::getWordFlattenEmbeddedObjects,
     &View::setWordFlattenEmbeddedObjects, &View::getWordAllowQuantization, &View::setWordAllowQuantization,
     &Profile::getWordOfficeSettings, &Profile::setWordOfficeSettings},
    {&View::getExcelDeleteCroppedAreas, &View::setExcelDeleteCroppedAreas, &View::getExcelFlattenEmbeddedObjects,
     &View::setExcelFlattenEmbeddedObjects, &View::getExcelAllowQuantization, &View::setExcelAllowQuantization,
     &Profile::getExcelOfficeSettings, &Profile::setExcelOfficeSettings},
};

// Valid for the three Office pages only: PagePPT gives row 0 and PageExcel row 2, while any other
// page would index outside the table.
const OfficePage& officePage(SettingsProfileSheetController::Page page) {
    return kOfficePages[page - SettingsProfileSheetController::PagePPT];
}

} // namespace

// The view comes as a plain pointer and is not kept alive here, so it must outlive the
// controller's use. The provider is called without a null check and must be given.
SettingsProfileSheetController::SettingsProfileSheetController(ISettingsProfileView* view,
                                                               std::shared_ptr<ITRMSettingsProfile> sourceProfile,
                                                               const std::u16string& startingName,
                                                               std::shared_ptr<IProfileProvider> provider)
    : view_(view), source_(std::move(sourceProfile)), startingName_(startingName), provider_(std::move(provider)) {
    if (!source_)
        source_ = std::make_shared<TRMUserSettingsProfile>();  // a new profile with the defaults
}

bool SettingsProfileSheetController::show(bool isNew) {
    // Every run starts afresh: a sheet shown again opens its pages again.
    opened_ = {};
    // sizeShown_ needs no reset, since it is looked at only when this flag is set, and
    // initImagePage sets both.
    sizeUnlisted_ = {};
    return view_->showModal(isNew);
}

void SettingsProfileSheetController::initialize() {
    view_->setProfileName(startingName_);
    // Checked here directly, so the OK button is right from the start whether or not the view
    // reports the text just set as a change.
    checkName(startingName_);
}

void SettingsProfileSheetController::checkName(const std::u16string& text) {
    // A copy's name ("... (Copy)") may already be past what the store holds.
    const bool fits = text.empty() || provider_->canHoldName(text);
    // An empty name counts as fitting, so it brings up no message, yet it still disables OK.
    // Duplicates play no part here; isDuplicateName answers that separately.
    view_->showNameTooLong(!fits);
    view_->enableOK(!text.empty() && fits);
}

// Fills the controls shared by all pages from the source profile and records what readImagePage
// needs later: that the page was opened, and which size its list really shows.
void SettingsProfileSheetController::initImagePage(Page page) {
    opened_[page] = true;
    const ImagePage& ops = kImagePages[page];
    const ImageSettings& image = ((*source_).*ops.getImageSettings)();
    (view_->*ops.setQuality)(image.jpegQuality);
    (view_->*ops.setResize)(image.allowResizing);
    (view_->*ops.setDisplaySize)(image.screenWidth, image.screenHeight);
    // For a size outside the allowed list the view may select another entry. Reading the selection
    // back, after setting it, tells readImagePage later whether the user has changed it.
    sizeUnlisted_[page] = !isAllowedScreenSize(image.screenWidth, image.screenHeight);
    (view_->*ops.getDisplaySize)(sizeShown_[page].width, sizeShown_[page].height);
    if (ops.setAllowJPEGConversion)
        (view_->*ops.setAllowJPEGConversion)(image.allowJPEGConversion);
    // Every page, the Office pages too, opens with its size list following the check box.
    (view_->*ops.enableDisplaySize)(image.allowResizing);
}

// Counterpart of initImagePage, to be called only for an opened page, because its controls do not
// exist before that.
void SettingsProfileSheetController::readImagePage(Page page, ITRMSettingsProfile& profile) const {
    const ImagePage& ops = kImagePages[page];
    // Starts from the record already in the profile, which apply has filled from the source, so
    // that a size left alone below keeps its stored value.
    ImageSettings image = (profile.*ops.getImageSettings)();
    // An empty quality field reads as 0 and is stored as 1; a typed 12 would be stored as 9.
    image.setJPEGQualityLevel((view_->*ops.getQuality)());
    image.allowResizing = (view_->*ops.getResize)();
    DisplaySize size(0, 0);
    (view_->*ops.getDisplaySize)(size.width, size.height);
    // Keeps an unlisted size the user did not touch. With 1000x700 stored, the list shows its
    // third entry instead; if that is still selected, 1000x700 stays, and if the user picks
    // 800x600, that is written. Without this test, merely opening the page would change the
    // profile.
    if (!(sizeUnlisted_[page] && size == sizeShown_[page])) {
        image.screenWidth = size.width;
        image.screenHeight = size.height;
    }
    // The JPEG page has no such check box, so once opened it stores true even if the source held
    // false.
    image.allowJPEGConversion = ops.getAllowJPEGConversion ? (view_->*ops.getAllowJPEGConversion)() : true;
    (profile.*ops.setImageSettings)(image);
}

void SettingsProfileSheetController::initOfficePage(Page page) {
    initImagePage(page);
    const OfficePage& ops = officePage(page);
    const OfficeImageOptions& options = ((*source_).*ops.getOfficeSettings)();
    (view_->*ops.setDeleteCroppedAreas)(options.deleteCroppedAreas);
    (view_->*ops.setFlattenEmbeddedObjects)(options.flattenEmbeddedObjects);
    (view_->*ops.setAllowQuantization)(options.allowQuantization);
}

void SettingsProfileSheetController::readOfficePage(Page page, ITRMSettingsProfile& profile) const {
    readImagePage(page, profile);
    const OfficePage& ops = officePage(page);
    // Starts from the defaults, not from the profile's record, which works because all three
    // fields are set below. A field added to the struct must be read here too, or opening the page
    // would reset it.
    OfficeImageOptions options;
    options.deleteCroppedAreas = (view_->*ops.getDeleteCroppedAreas)();
    options.flattenEmbeddedObjects = (view_->*ops.getFlattenEmbeddedObjects)();
    options.allowQuantization = (view_->*ops.getAllowQuantization)();
    (profile.*ops.setOfficeSettings)(options);
}

// These two flags lie outside the shared picture record, so they are copied one by one, and
// readPDFPage must read back the same two.
void SettingsProfileSheetController::initPDFPage() {
    initImagePage(PagePDF);
    view_->setPDFDeletePrivateAppData(source_->getPDFDeletePrivateAppData());
    view_->setPDFSubsetEmbeddedFonts(source_->getPDFSubsetEmbeddedFonts());
}

void SettingsProfileSheetController::initPPTPage() {
    initOfficePage(PagePPT);
    view_->setPPTOptimizeImagesOnSlideMasters(source_->getPPTOptimizeImagesOnSlideMasters());
}

void SettingsProfileSheetController::initWordPage() { initOfficePage(PageWord); }

void SettingsProfileSheetController::initExcelPage() { initOfficePage(PageExcel); }

void SettingsProfileSheetController::initJPEGPage() {
    initImagePage(PageJPEG);
    view_->setJPEGRemoveEXIF(source_->getJPEGRemoveEXIF());
}

// The toggles change only whether the size list is enabled. The tick itself is read from the view
// in apply, and the selected size is stored even when resizing is off.
void SettingsProfileSheetController::pdfResizeToggled(bool on) { view_->enablePDFDisplaySize(on); }
void SettingsProfileSheetController::pptResizeToggled(bool on) { view_->enablePPTDisplaySize(on); }
void SettingsProfileSheetController::wordResizeToggled(bool on) { view_->enableWordDisplaySize(on); }
void SettingsProfileSheetController::excelResizeToggled(bool on) { view_->enableExcelDisplaySize(on); }
void SettingsProfileSheetController::jpegResizeToggled(bool on) { view_->enableJPEGDisplaySize(on); }

void SettingsProfileSheetController::nameChanged(const std::u16string& text) { checkName(text); }

// The starting name is let through so that a profile can be edited without renaming it. The
// comparison is exact, so a change of case alone goes on to the provider.
bool SettingsProfileSheetController::isDuplicateName(const std::u16string& text) {
    return text != startingName_ && provider_->profileExists(text);
}

// Builds the result in a fresh object and leaves the source untouched, so a cancelled sheet has no
// effect on the profile being edited.
void SettingsProfileSheetController::apply() {
    editedName_ = view_->getProfileName();
    auto edited = std::make_shared<TRMUserSettingsProfile>();
    // Must come before the pages are read: unopened pages keep these values, and readImagePage
    // relies on them for unlisted sizes.
    edited->assignFrom(source_);
    editedProfile_ = edited;
    if (opened_[PagePDF])
        readPDFPage(editedProfile_);
    if (opened_[PagePPT])
        readPPTPage(editedProfile_);
    if (opened_[PageWord])
        readWordPage(editedProfile_);
    if (opened_[PageExcel])
        readExcelPage(editedProfile_);
    if (opened_[PageJPEG])
        readJPEGPage(editedProfile_);
}

void SettingsProfileSheetController::readPDFPage(const std::shared_ptr<ITRMSettingsProfile>& profile) const {
    readImagePage(PagePDF, *profile);
    profile->setPDFDeletePrivateAppData(view_->getPDFDeletePrivateAppData());
    profile->setPDFSubsetEmbeddedFonts(view_->getPDFSubsetEmbeddedFonts());
}

// The slide master flag belongs to PowerPoint alone, so it is handled here and not in the code
// shared with Word and Excel.
void SettingsProfileSheetController::readPPTPage(const std::shared_ptr<ITRMSettingsProfile>& profile) const {
    readOfficePage(PagePPT, *profile);
    profile->setPPTOptimizeImagesOnSlideMasters(view_->getPPTOptimizeImagesOnSlideMasters());
}

void SettingsProfileSheetController::readWordPage(const std::shared_ptr<ITRMSettingsProfile>& profile) const {
    readOfficePage(PageWord, *profile);
}

void SettingsProfileSheetController::readExcelPage(const std::shared_ptr<ITRMSettingsProfile>& profile) const {
    readOfficePage(PageExcel, *profile);
}

void SettingsProfileSheetController::readJPEGPage(const std::shared_ptr<ITRMSettingsProfile>& profile) const {
    readImagePage(PageJPEG, *profile);
    // Held by the profile itself and not in its picture record, so readImagePage does not cover
    // it.
    profile->setJPEGRemoveEXIF(view_->getJPEGRemoveEXIF());
}
