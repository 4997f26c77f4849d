/*
 * Runs the window in which a profile is edited and stands between its five pages and a controller.
 * Each page gets two callbacks, one for when it is ready and one for its resize box; both lead to
 * the controller, which works on the controls through the getters, setters and enable methods. A
 * caller sets the controller and then calls showModal, which starts the controller, runs the
 * window and has the controller apply the result. Pages are initialized when first activated, and
 * pageShown_ remembers which are done. All sheets share the last confirmed page through
 * startPageIndex.
 */
#include "ui/profiles/TRMSettingsProfileSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include "help/HelpTopics.h"
#include "services/DialogIds.h"
#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "taskdialog/TRMMessageBox.h"
#include "ui/LinkLabel.h"
#include "ui/TableText.h"
#include "ui/WidgetHandle.h"
#include "ui/profiles/PageSettingsJPEG.h"
#include "ui/profiles/PageSettingsOffice.h"
#include "ui/profiles/PageSettingsPDF.h"

namespace {

// The page every new sheet opens on: the one the user last confirmed a sheet on. Not kept
// beyond the process.
int startPageIndex = 0;

QString qs(const std::u16string& text) { return QString::fromStdU16String(text); }

} // namespace

// The callbacks capture this while the sheet is still being built, so they must not run before
// setController has been called: apart from the name field's handler, nothing here checks
// controller_ for null. The caption and start page given to the base are provisional, as showModal
// sets both again for each showing.
TRMSettingsProfileSheet::TRMSettingsProfileSheet(QWidget* parent)
    : CRMAwarePropertySheet(IDS_EDIT_PROFILE_CAPTION, false, parent, startPageIndex), nameEdit_(new QLineEdit),
      nameNote_(new QLabel(qs(loadString(IDS_PROFILE_NAME_TOO_LONG)))),
      helpLink_(makeLinkLabel(loadString(IDS_PROFILE_SETTINGS_LINK))),
      pdf_(new PageSettingsPDF([this] { onPDFPageReady(); }, [this](bool on) { onPDFResizeToggled(on); })),
      ppt_(new PageSettingsOffice(IDS_PAGE_POWERPOINT, true, [this] { onPPTPageReady(); },
                                  [this](bool on) { onPPTResizeToggled(on); })),
      word_(new PageSettingsOffice(IDS_PAGE_WORD, false, [this] { onWordPageReady(); },
                                   [this](bool on) { onWordResizeToggled(on); })),
      excel_(new PageSettingsOffice(IDS_PAGE_EXCEL, false, [this] { onExcelPageReady(); },
                                    [this](bool on) { onExcelResizeToggled(on); })),
      jpeg_(new PageSettingsJPEG([this] { onJPEGPageReady(); }, [this](bool on) { onJPEGResizeToggled(on); })),
      pages_{pdf_, ppt_, word_, excel_, jpeg_}, displaySizes_(editorDisplaySizes()) {
    // Tabs are added in the order of pages_, so a tab's index is also its index in the array: 0 is
    // PDF, 1 PowerPoint, 2 Word, 3 Excel and 4 JPEG. onSetActive and startPageIndex rely on this.
    for (PageSettings* page : pages_)
        addPage(page, page->title());

    // The name row above the tabs, the help link between the pages and the buttons.
    auto* nameLabel = new QLabel(tableText(IDS_PROFILE_NAME_LABEL));
    // The buddy lets the label's mnemonic key, if the text has one, move the focus to the name
    // field.
    nameLabel->setBuddy(nameEdit_);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(nameEdit_, 1);
    // The note wraps so that a long text does not widen the sheet, and it stays hidden until
    // showNameTooLong reveals it.
    nameNote_->setWordWrap(true);
    nameNote_->hide();
    // The cast is unchecked: the base sheet has to install a QVBoxLayout, and a change of its
    // layout type must be followed here.
    auto* sheetLayout = static_cast<QVBoxLayout*>(layout());
    sheetLayout->insertLayout(0, nameRow);
    sheetLayout->insertWidget(1, nameNote_);
    // Position 4 counts the two rows just inserted, so the link lands behind the first two items
    // of the base layout. Inserting it before those rows, or adding another row above, would need
    // a different number.
    sheetLayout->insertWidget(4, helpLink_);

    // The keyboard order is set by hand, as the widgets were created in another order than they
    // appear. It runs from the name through the tab bar and the controls of every page to the
    // link, OK and Cancel.
    std::vector<QWidget*> chain{nameEdit_, findChild<QTabBar*>()};
    for (PageSettings* page : pages_)
        for (QWidget* control : page->focusChain())
            chain.push_back(control);
    chain.insert(chain.end(), {helpLink_, okButton(), cancelButton()});
    // Qt links two widgets per call, so the chain is walked in overlapping pairs: A, B, C gives A
    // to B, then B to C. The calls must go from front to back for the links to join into one
    // order.
    for (std::size_t i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);

    // The text can change before a controller is set, hence the check. setText also emits
    // textChanged when the text differs, so the controller hears of names it sets itself through
    // setProfileName as well as of typed ones.
    connect(nameEdit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (controller_)
            controller_->nameChanged(text.toStdU16String());
    });
    connect(helpLink_, &QLabel::linkActivated, this, [this] { showHelpTopic(handleOf(this), kHelpTopicOptimizeProfile); });
}

TRMSettingsProfileSheet::~TRMSettingsProfileSheet() = default;

// Replaces the controller of an earlier showing and gives up this sheet's share in it. It has to
// be called before showModal, which uses the pointer without a check.
void TRMSettingsProfileSheet::setController(std::shared_ptr<SettingsProfileSheetController> controller) {
    controller_ = std::move(controller);
}

// Shows the sheet once and returns true only if it was closed with OK. The sheet can be shown
// again, so everything that belongs to a single showing is reset first.
bool TRMSettingsProfileSheet::showModal(bool isNew) {
    setWindowTitle(tableText(isNew ? IDS_NEW_PROFILE_CAPTION : IDS_EDIT_PROFILE_CAPTION));
    // Forgetting which pages were shown makes each page initialize again when it is next
    // activated, now with the current controller. Without it a second showing would keep the
    // values of the first.
    pageShown_ = {};
    setStartPage(startPageIndex);
    // Runs before the window opens, so whatever the controller puts into the controls is there
    // when the user first sees them.
    controller_->initialize();
    nameEdit_->setFocus();
    const bool confirmed = DoModal() == kDialogOK;
    // The window is gone: the controller takes the controls, whichever way it closed.
    closingPage_ = activeIndex();
    // This runs after Cancel too, so the controller's apply must not take the call itself as a
    // confirmation; the caller learns the outcome from the return value.
    controller_->apply();
    // Cancel leaves the remembered page alone. If the last OK was on Word (2) and the user now
    // cancels on JPEG (4), the next sheet still opens on 2.
    if (confirmed)
        startPageIndex = closingPage_;
    return confirmed;
}

// Initializes a page on its first activation in a showing; later visits return early, so edits the
// user made there are not overwritten. The range check also covers -1, which Qt uses for no
// current tab.
void TRMSettingsProfileSheet::onSetActive(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= pages_.size() || pageShown_[static_cast<std::size_t>(index)])
        return;
    // Marked before the call, so that a nested activation of the same page during initialize
    // cannot start it a second time.
    pageShown_[static_cast<std::size_t>(index)] = true;
    // This starts the chain that fills a page: the page calls its ready callback, which reaches
    // pageReady and from there the controller's init method for that page.
    pages_[static_cast<std::size_t>(index)]->initialize();
}

// Returning false refuses OK and leaves the sheet open for another name. Only duplicates are
// caught here; for other reasons the controller can disable the button through enableOK.
bool TRMSettingsProfileSheet::onOK() {
    if (!controller_->isDuplicateName(getProfileName()))
        return true;
    showMessageBox(handleOf(this), loadString(IDS_PROFILE_NAME_IN_USE), TaskDialogIconWarning);
    return false;
}

void TRMSettingsProfileSheet::enableOK(bool on) { okButton()->setEnabled(on); }

void TRMSettingsProfileSheet::showNameTooLong(bool tooLong) { nameNote_->setVisible(tooLong); }

// The common part of the five ready callbacks. init is a pointer to the controller method that
// fills this page; shared_ptr has no ->* operator, which is why the controller is dereferenced
// first.
void TRMSettingsProfileSheet::pageReady(PageSettings& page, void (SettingsProfileSheetController::*init)()) {
    // The list of sizes must be filled before the controller's init runs, because that may select
    // one of them through the page's setDisplaySize.
    page.setDisplaySizes(displaySizes_);
    ((*controller_).*init)();
}

// Each page has its own callback, since the controller fills pages by separate methods. Page and
// init method must name the same format, as the compiler would accept a mixed pair.
void TRMSettingsProfileSheet::onPDFPageReady() { pageReady(*pdf_, &SettingsProfileSheetController::initPDFPage); }
void TRMSettingsProfileSheet::onPPTPageReady() { pageReady(*ppt_, &SettingsProfileSheetController::initPPTPage); }
void TRMSettingsProfileSheet::onWordPageReady() { pageReady(*word_, &SettingsProfileSheetController::initWordPage); }
void TRMSettingsProfileSheet::onExcelPageReady() { pageReady(*excel_, &SettingsProfileSheetController::initExcelPage); }
void TRMSettingsProfileSheet::onJPEGPageReady() { pageReady(*jpeg_, &SettingsProfileSheetController::initJPEGPage); }

// The sheet does not enable the size list itself when a resize box changes. It reports the change,
// and the controller can answer through the matching enable method below.
void TRMSettingsProfileSheet::onPDFResizeToggled(bool on) { controller_->pdfResizeToggled(on); }
void TRMSettingsProfileSheet::onPPTResizeToggled(bool on) { controller_->pptResizeToggled(on); }
void TRMSettingsProfileSheet::onWordResizeToggled(bool on) { controller_->wordResizeToggled(on); }
void TRMSettingsProfileSheet::onExcelResizeToggled(bool on) { controller_->excelResizeToggled(on); }
void TRMSettingsProfileSheet::onJPEGResizeToggled(bool on) { controller_->jpegResizeToggled(on); }

// Only the list of sizes is switched; the resize box stays usable, so the user can turn resizing
// on again.
void TRMSettingsProfileSheet::enablePDFDisplaySize(bool on) { pdf_->sizeList()->setEnabled(on); }
void TRMSettingsProfileSheet::enablePPTDisplaySize(bool on) { ppt_->sizeList()->setEnabled(on); }
void TRMSettingsProfileSheet::enableWordDisplaySize(bool on) { word_->sizeList()->setEnabled(on); }
void TRMSettingsProfileSheet::enableExcelDisplaySize(bool on) { excel_->sizeList()->setEnabled(on); }
void TRMSettingsProfileSheet::enableJPEGDisplaySize(bool on) { jpeg_->sizeList()->setEnabled(on); }

// Returns the text as typed, without trimming, so onOK hands spaces at either end to the duplicate
// check too.
std::u16string TRMSettingsProfileSheet::getProfileName() const { return nameEdit_->text().toStdU16String(); }
void TRMSettingsProfileSheet::setProfileName(const std::u16string& name) { nameEdit_->setText(qs(name)); }

// The accessors from here on read and write the widgets directly and keep no copy, so a getter
// returns what the control shows at that moment. They also work after the window has closed, which
// showModal needs for apply.
std::int32_t TRMSettingsProfileSheet::getPDFQuality() const { return pdf_->quality(); }
void TRMSettingsProfileSheet::setPDFQuality(std::int32_t quality) { pdf_->setQuality(quality); }
bool TRMSettingsProfileSheet::getPDFResize() const { return pdf_->resizeBox()->isChecked(); }
void TRMSettingsProfileSheet::setPDFResize(bool on) { pdf_->resizeBox()->setChecked(on); }
void TRMSettingsProfileSheet::setPDFDisplaySize(std::int32_t w, std::int32_t h) { pdf_->setDisplaySize(w, h); }
// Width and height come back together through the two references, as they belong to one entry in
// the page's list.
void TRMSettingsProfileSheet::getPDFDisplaySize(std::int32_t& w, std::int32_t& h) const { pdf_->getDisplaySize(w, h); }
bool TRMSettingsProfileSheet::getPDFDeletePrivateAppData() const { return pdf_->deletePrivateAppData->isChecked(); }
void TRMSettingsProfileSheet::setPDFDeletePrivateAppData(bool on) { pdf_->deletePrivateAppData->setChecked(on); }
bool TRMSettingsProfileSheet::getPDFSubsetEmbeddedFonts() const { return pdf_->subsetEmbeddedFonts->isChecked(); }
void TRMSettingsProfileSheet::setPDFSubsetEmbeddedFonts(bool on) { pdf_->subsetEmbeddedFonts->setChecked(on); }
bool TRMSettingsProfileSheet::getPDFAllowJPEGConversion() const { return pdf_->allowJPEGConversion->isChecked(); }
void TRMSettingsProfileSheet::setPDFAllowJPEGConversion(bool on) { pdf_->allowJPEGConversion->setChecked(on); }

// The PowerPoint group is the Word and Excel group plus the slide master option.
std::int32_t TRMSettingsProfileSheet::getPPTQuality() const { return ppt_->quality(); }
void TRMSettingsProfileSheet::setPPTQuality(std::int32_t quality) { ppt_->setQuality(quality); }
bool TRMSettingsProfileSheet::getPPTResize() const { return ppt_->resizeBox()->isChecked(); }
void TRMSettingsProfileSheet::setPPTResize(bool on) { ppt_->resizeBox()->setChecked(on); }
void TRMSettingsProfileSheet::setPPTDisplaySize(std::int32_t w, std::int32_t h) { ppt_->setDisplaySize(w, h); }
void TRMSettingsProfileSheet::getPPTDisplaySize(std::int32_t& w, std::int32_t& h) const { ppt_->getDisplaySize(w, h); }
bool TRMSettingsProfileSheet::getPPTDeleteCroppedAreas() const { return ppt_->deleteCroppedAreas->isChecked(); }
void TRMSettingsProfileSheet::setPPTDeleteCroppedAreas(bool on) { ppt_->deleteCroppedAreas->setChecked(on); }
bool TRMSettingsProfileSheet::getPPTFlattenEmbeddedObjects() const { return ppt_->flattenEmbeddedObjects->isChecked(); }
void TRMSettingsProfileSheet::setPPTFlattenEmbeddedObjects(bool on) { ppt_->flattenEmbeddedObjects->setChecked(on); }
// Only the PowerPoint page is read for this option; the same box exists on the Word and Excel
// pages but is hidden there and has no accessors.
bool TRMSettingsProfileSheet::getPPTOptimizeImagesOnSlideMasters() const { return ppt_->optimizeImagesOnSlideMasters->isChecked(); }
void TRMSettingsProfileSheet::setPPTOptimizeImagesOnSlideMasters(bool on) { ppt_->optimizeImagesOnSlideMasters->setChecked(on); }
bool TRMSettingsProfileSheet::getPPTAllowJPEGConversion() const { return ppt_->allowJPEGConversion->isChecked(); }
void TRMSettingsProfileSheet::setPPTAllowJPEGConversion(bool on) { ppt_->allowJPEGConversion->setChecked(on); }
bool TRMSettingsProfileSheet::getPPTAllowQuantization() const { return ppt_->allowQuantization->isChecked(); }
void TRMSettingsProfileSheet::setPPTAllowQuantization(bool on) { ppt_->allowQuantization->setChecked(on); }

// word_ and excel_ have the same type, so a mixed-up pointer in these two groups would compile and
// silently edit the other format.
std::int32_t TRMSettingsProfileSheet::getWordQuality() const { return word_->quality(); }
void TRMSettingsProfileSheet::setWordQuality(std::int32_t quality) { word_->setQuality(quality); }
bool TRMSettingsProfileSheet::getWordResize() const { return word_->resizeBox()->isChecked(); }
void TRMSettingsProfileSheet::setWordResize(bool on) { word_->resizeBox()->setChecked(on); }
void TRMSettingsProfileSheet::setWordDisplaySize(std::int32_t w, std::int32_t h) { word_->setDisplaySize(w, h); }
void TRMSettingsProfileSheet::getWordDisplaySize(std::int32_t& w, std::int32_t& h) const { word_->getDisplaySize(w, h); }
bool TRMSettingsProfileSheet::getWordDeleteCroppedAreas() const { return word_->deleteCroppedAreas->isChecked(); }
void TRMSettingsProfileSheet::setWordDeleteCroppedAreas(bool on) { word_->deleteCroppedAreas->setChecked(on); }
bool TRMSettingsProfileSheet::getWordFlattenEmbeddedObjects() const { return word_->flattenEmbeddedObjects->isChecked(); }
void TRMSettingsProfileSheet::setWordFlattenEmbeddedObjects(bool on) { word_->flattenEmbeddedObjects->setChecked(on); }
bool TRMSettingsProfileSheet::getWordAllowJPEGConversion() const { return word_->allowJPEGConversion->isChecked(); }
void TRMSettingsProfileSheet::setWordAllowJPEGConversion(bool on) { word_->allowJPEGConversion->setChecked(on); }
bool TRMSettingsProfileSheet::getWordAllowQuantization() const { return word_->allowQuantization->isChecked(); }
void TRMSettingsProfileSheet::setWordAllowQuantization(bool on) { word_->allowQuantization->setChecked(on); }

std::int32_t TRMSettingsProfileSheet::getExcelQuality() const { return excel_->quality(); }
void TRMSettingsProfileSheet::setExcelQuality(std::int32_t quality) { excel_->setQuality(quality); }
bool TRMSettingsProfileSheet::getExcelResize() const { return excel_->resizeBox()->isChecked(); }
void TRMSettingsProfileSheet::setExcelResize(bool on) { excel_->resizeBox()->setChecked(on); }
void TRMSettingsProfileSheet::setExcelDisplaySize(std::int32_t w, std::int32_t h) { excel_->setDisplaySize(w, h); }
void TRMSettingsProfileSheet::getExcelDisplaySize(std::int32_t& w, std::int32_t& h) const { excel_->getDisplaySize(w, h); }
bool TRMSettingsProfileSheet::getExcelDeleteCroppedAreas() const { return excel_->deleteCroppedAreas->isChecked(); }
void TRMSettingsProfileSheet::setExcelDeleteCroppedAreas(bool on) { excel_->deleteCroppedAreas->setChecked(on); }
bool TRMSettingsProfileSheet::getExcelFlattenEmbeddedObjects() const { return excel_->flattenEmbeddedObjects->isChecked(); }
void TRMSettingsProfileSheet::setExcelFlattenEmbeddedObjects(bool on) { excel_->flattenEmbeddedObjects->setChecked(on); }
bool TRMSettingsProfileSheet::getExcelAllowJPEGConversion() const { return excel_->allowJPEGConversion->isChecked(); }
void TRMSettingsProfileSheet::setExcelAllowJPEGConversion(bool on) { excel_->allowJPEGConversion->setChecked(on); }
bool TRMSettingsProfileSheet::getExcelAllowQuantization() const { return excel_->allowQuantization->isChecked(); }
void TRMSettingsProfileSheet::setExcelAllowQuantization(bool on) { excel_->allowQuantization->setChecked(on); }

// The JPEG group has the common quality and resize values and one option of its own.
std::int32_t TRMSettingsProfileSheet::getJPEGQuality() const { return jpeg_->quality(); }
void TRMSettingsProfileSheet::setJPEGQuality(std::int32_t quality) { jpeg_->setQuality(quality); }
bool TRMSettingsProfileSheet::getJPEGResize() const { return jpeg_->resizeBox()->isChecked(); }
void TRMSettingsProfileSheet::setJPEGResize(bool on) { jpeg_->resizeBox()->setChecked(on); }
void TRMSettingsProfileSheet::setJPEGDisplaySize(std::int32_t w, std::int32_t h) { jpeg_->setDisplaySize(w, h); }
void TRMSettingsProfileSheet::getJPEGDisplaySize(std::int32_t& w, std::int32_t& h) const { jpeg_->getDisplaySize(w, h); }
bool TRMSettingsProfileSheet::getJPEGRemoveEXIF() const { return jpeg_->removeEXIF->isChecked(); }
void TRMSettingsProfileSheet::setJPEGRemoveEXIF(bool on) { jpeg_->removeEXIF->setChecked(on); }
