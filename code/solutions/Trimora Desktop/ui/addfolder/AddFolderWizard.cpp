/*
 * Joins the three page views to their presenters and one shared scanner, then turns the sheet's
 * page changes and buttons into presenter calls. The folders presenter feeds the scanner, the
 * scanner reports to the scanning presenter, and the file types presenter turns the result into
 * the list of files. runAddFolderWizard shows the sheet modally, takes that list and hands it to
 * the workflow once the wizard is gone.
 */
#include "ui/addfolder/AddFolderWizard.h"


#include "addfolder/FileTypesPagePresenter.h"
#include "addfolder/FoldersPagePresenter.h"
#include "addfolder/ResourceStrings.h"
#include "addfolder/ScanningPagePresenter.h"
#include "strings/DesktopStringIds.h"
#include "ui/WaitCursor.h"
#include "ui/WidgetHandle.h"
#include "ui/addfolder/FileTypesPageView.h"
#include "ui/addfolder/FolderTree.h"
#include "ui/addfolder/FoldersPageView.h"
#include "ui/addfolder/ScanningPageView.h"
#include "workflow/run/ITRMWorkflow.h"
#include "workflow/scanner/Scanner.h"

namespace {

// The values are page indexes, so they must follow the order of the addPage calls in the
// constructor.
enum Page { FoldersPage, ScanningPage, FileTypesPage };

} // namespace

// Members are built in the order the header declares them: the views first, then folders_, which
// scanner_ takes, then the two presenters that take scanner_. Reordering the declarations would
// pass on pointers not yet set.
AddFolderWizard::AddFolderWizard(std::size_t listedRows, QWidget* parent)
    : CRMAwarePropertySheet(IDS_ADD_FOLDERS, false, parent, FoldersPage), foldersView_(new FoldersPageView(*this)),
      scanningView_(new ScanningPageView(*this)), fileTypesView_(new FileTypesPageView(*this)),
      folders_(std::make_shared<FoldersPagePresenter>(*foldersView_)),
      // The scan's end comes through this window's event loop, never while stopAndWait waits.
      scanner_(std::make_shared<Scanner>(folders_, [this](std::function<void()> call) {
          QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
      })),
      scanning_(std::make_shared<ScanningPagePresenter>(scanner_, *scanningView_)),
      fileTypes_(std::make_shared<FileTypesPagePresenter>(scanner_, *fileTypesView_, std::make_shared<ResourceStrings>(),
                                                          listedRows)) {
    // Set afterwards because the scanning presenter itself needs the finished scanner.
    scanner_->setEvents(scanning_);
    foldersView_->setEvents(*folders_);
    fileTypesView_->setEvents(*fileTypes_);
    addPage(foldersView_, {});
    addPage(scanningView_, {});
    addPage(fileTypesView_, {});
    setWizardMode(true);
    resize(520, 420);
}

AddFolderWizard::~AddFolderWizard() {
    // Before this window stops taking the scanner's posted call.
    scanner_->stopAndWait();
}

std::vector<std::u16string> AddFolderWizard::filesToAdd() const {
    return fileTypes_->filesToAdd();
}

void AddFolderWizard::onSetActive(int index) {
    switch (index) {
    case FoldersPage:
        folders_->onActivate();
        // Space ticks the highlighted folder; it would press Cancel, the first button that takes it.
        foldersView_->tree().setFocus();
        break;
    case ScanningPage:
        // Back is the one wizard button offered here; the page is left forwards by the scan's end,
        // not by the user.
        setWizardButtons(WizardBack);
        scanning_->onActivate();
        break;
    case FileTypesPage:
        fileTypesView_->activate();
        fileTypes_->onActivate();
        break;
    default:
        break;
    }
}

// Both later pages return to the folders page. Going back from page 2 gives 0, not 1, as stopping
// at the scanning page would start its activation again.
int AddFolderWizard::onWizardBack(int index) {
    if (index == ScanningPage)
        scanning_->onBack();
    else if (index == FileTypesPage)
        fileTypes_->onBack();
    return FoldersPage;
}

bool AddFolderWizard::onWizardFinish() {
    fileTypes_->onFinish();
    return true;
}

// Both presenters are told, whichever page is showing.
void AddFolderWizard::onCancel() {
    scanning_->onCancel();
    fileTypes_->onCancel();
}

int runAddFolderWizard(ITRMWorkflow& workflow, QWidget* parent) {
    std::vector<std::u16string> files;
    {
        // The inner block destroys the wizard, and so stops and waits for its scanner, before
        // files are added. The result of DoModal is not needed, since the list of files alone
        // decides what happens next.
        AddFolderWizard wizard(static_cast<std::size_t>(workflow.fileCount()), parent);
        wizard.DoModal();
        files = wizard.filesToAdd();
    }
    if (files.empty())
        return 0;
    const WaitCursor wait;
    return workflow.addFiles(handleOf(parent), files, false);
}
